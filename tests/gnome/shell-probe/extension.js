/* exported init */
// Read-only window into the shell for tests/gnome/tray_menu_gnome.py. GNOME Shell 43
// has no --unsafe-mode switch, and turning unsafe mode on for org.gnome.Shell.Eval
// puts an extra indicator into the very top bar the test photographs; this method
// reports only what the test asserts, straight from the AppIndicator extension's
// own actors (what it draws) and its cached dbusmenu properties (what it believes).

const { Gio } = imports.gi;
const Main = imports.ui.main;
const PopupMenu = imports.ui.popupMenu;

const PROBE_PATH = '/app/quillora/test/GnomeProbe';
const PROBE_XML = `<node>
  <interface name="app.quillora.test.GnomeProbe">
    <method name="State">
      <arg type="s" direction="out" name="json"/>
    </method>
  </interface>
</node>`;

const ORNAMENT_NAMES = Object.fromEntries(
    Object.entries(PopupMenu.Ornament).map(([name, value]) => [value, name.toLowerCase()]));

// Stage coordinates; with one X screen they are root-window coordinates for xdotool.
function box(actor) {
    const [x, y] = actor.get_transformed_position();
    const [width, height] = actor.get_transformed_size();
    return [x, y, width, height].map(Math.round);
}

function describeItem(item) {
    const dbusItem = item._dbusItem ?? null;
    return {
        label: item.label ? item.label.text : null,
        ornament: ORNAMENT_NAMES[item._ornament] ?? null,
        mark: item._ornamentLabel ? item._ornamentLabel.text : null,
        toggleType: dbusItem ? dbusItem.propertyGet('toggle-type') : null,
        toggleState: dbusItem ? dbusItem.propertyGetInt('toggle-state') : null,
        visible: item.visible,
        mapped: item.mapped,
        box: box(item),
    };
}

function describeIndicator(id, indicator) {
    return {
        id,
        visible: indicator.visible,
        mapped: indicator.mapped,
        label: indicator._label ? indicator._label.text : null,
        box: box(indicator),
        menuOpen: Boolean(indicator.menu && indicator.menu.isOpen),
        menuBox: indicator.menu && indicator.menu.actor ? box(indicator.menu.actor) : null,
        items: indicator.menu && indicator.menu._getMenuItems
            ? indicator.menu._getMenuItems().map(describeItem) : [],
    };
}

class Probe {
    State() {
        const indicators = Object.entries(Main.panel.statusArea)
            .filter(([id, indicator]) => indicator && id.startsWith('appindicator-'))
            .map(([id, indicator]) => describeIndicator(id, indicator));
        return JSON.stringify({
            startingUp: Main.layoutManager._startingUp,
            overview: Main.overview.visible,
            indicators,
        });
    }
}

class Extension {
    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(PROBE_XML, new Probe());
        this._exported.export(Gio.DBus.session, PROBE_PATH);
    }

    disable() {
        this._exported.unexport();
        this._exported = null;
    }
}

function init() {
    return new Extension();
}
