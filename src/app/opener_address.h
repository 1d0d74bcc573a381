// What of an address reaches the system opener. Mail and phone handlers act on more than
// the address: some mail programs attach any file an `attach` field names, and a phone
// link's parameters can carry anything. Only the parts a user can see for what they are
// go out.
#pragma once

#include <optional>

#include "url/url.h"

namespace quillora {

// `target` as it may go to the opener: a `mailto:` address keeps its recipients and only
// its `to`, `cc`, `subject` and `body` fields (names compared as mail programs read them,
// decoded and in any case), and no fragment; a `tel:` address keeps only the number.
// Other addresses are returned as they are. None when nothing is left to open (a phone
// link without a number).
std::optional<url::Url> opener_address(const url::Url& target);

}  // namespace quillora
