// An action's handler runs while its owner lives and never after, however long something
// else keeps the action.
#include "shell/gtk/glib/owned_action.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillora::shell::gtk {
namespace {

TEST(OwnedAction, AnActionKeptPastItsOwnerDoesNothing) {
  int activations = 0;
  bool last = false;
  std::optional<OwnedAction> owner(std::in_place, "open-link", G_VARIANT_TYPE_BOOLEAN,
                                   [&](GVariant* parameter) {
                                     ++activations;
                                     last = g_variant_get_boolean(parameter) != FALSE;
                                   });
  // As a context-menu item holds it.
  const GObjectPtr<GAction> kept = retain(owner->action());
  g_action_activate(kept.get(), g_variant_new_boolean(TRUE));
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(last);

  owner.reset();
  g_action_activate(kept.get(), g_variant_new_boolean(FALSE));
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(last);
}

}  // namespace
}  // namespace quillora::shell::gtk
