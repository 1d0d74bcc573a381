/* exported init */
// A window into the shell for the scripts in tests/gnome/. GNOME Shell 43 has no
// --unsafe-mode switch, and turning unsafe mode on for org.gnome.Shell.Eval puts an extra
// indicator into the very top bar the tests photograph. The probe observes: State reports
// what the tests assert, straight from the AppIndicator extension's own actors (what it
// draws), its cached dbusmenu properties (what it believes) and mutter's windows, and
// Screenshot saves the screen as the shell composites it (org.gnome.Shell.Screenshot
// answers only its allowed callers in GNOME 43). Beyond that it only does what a user's
// hands would: Click and PressKeys go through virtual input devices, the same way into
// the shell as a mouse and a keyboard, so X11 and Wayland clients get them as they would
// a user's, and Activate does what a click on a window in the overview does.

const { Clutter, Gio, GLib, Meta, Shell } = imports.gi;
const Main = imports.ui.main;
const PopupMenu = imports.ui.popupMenu;

const PROBE_PATH = '/app/quillora/test/GnomeProbe';
const PROBE_XML = `<node>
  <interface name="app.quillora.test.GnomeProbe">
    <method name="State">
      <arg type="s" direction="out" name="json"/>
    </method>
    <method name="Screenshot">
      <arg type="s" direction="in" name="path"/>
    </method>
    <method name="Click">
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
    </method>
    <method name="PressKeys">
      <arg type="as" direction="in" name="keys"/>
    </method>
    <method name="Activate">
      <arg type="i" direction="in" name="pid"/>
      <arg type="s" direction="in" name="title"/>
    </method>
  </interface>
</node>`;

const ORNAMENT_NAMES = Object.fromEntries(
    Object.entries(PopupMenu.Ornament).map(([name, value]) => [value, name.toLowerCase()]));
// TOP and DOCK are one layer; the first name is kept.
const LAYER_NAMES = Object.fromEntries(
    Object.entries(Meta.StackLayer).reverse().map(([name, value]) => [value, name.toLowerCase()]));

// Stage coordinates: on X11 with one screen, root-window coordinates for xdotool.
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

// Mutter's view of a window, bottom of the stack first in State's list.
function describeWindow(window) {
    const rect = window.get_frame_rect();
    const workspace = window.get_workspace();
    return {
        title: window.get_title(),
        wmClass: window.get_wm_class(),
        pid: window.get_pid(),
        client: window.get_client_type() === Meta.WindowClientType.X11 ? 'x11' : 'wayland',
        xid: window.get_client_type() === Meta.WindowClientType.X11
            ? Number(window.get_description().replace(/ .*/, '')) : null,
        layer: LAYER_NAMES[window.get_layer()] ?? window.get_layer(),
        above: window.is_above(),
        onAllWorkspaces: window.is_on_all_workspaces(),
        workspace: workspace ? workspace.index() : null,
        fullscreen: window.is_fullscreen(),
        focused: window.has_focus(),
        hidden: window.is_hidden(),
        skipTaskbar: window.is_skip_taskbar(),
        rect: [rect.x, rect.y, rect.width, rect.height],
    };
}

class Probe {
    constructor() {
        const seat = Clutter.get_default_backend().get_default_seat();
        this._pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    }

    State() {
        const indicators = Object.entries(Main.panel.statusArea)
            .filter(([id, indicator]) => indicator && id.startsWith('appindicator-'))
            .map(([id, indicator]) => describeIndicator(id, indicator));
        const workspaces = global.workspace_manager;
        const windows = global.display.sort_windows_by_stacking(
            global.get_window_actors().map(actor => actor.meta_window)
                .filter(window => window && window.get_window_type() !== Meta.WindowType.DESKTOP));
        return JSON.stringify({
            startingUp: Main.layoutManager._startingUp,
            overview: Main.overview.visible,
            indicators,
            // What mutter set for the clients it starts (XWayland's display and the
            // key to it); a session hands the same to every program.
            wayland: Meta.is_wayland_compositor(),
            display: GLib.getenv('DISPLAY'),
            xauthority: GLib.getenv('XAUTHORITY'),
            waylandDisplay: GLib.getenv('WAYLAND_DISPLAY'),
            screen: [global.stage.width, global.stage.height],
            workspace: workspaces.get_active_workspace_index(),
            workspaces: workspaces.get_n_workspaces(),
            windows: windows.map(describeWindow),
            // The order the compositor paints them in, bottom first.
            painted: global.get_window_actors()
                .filter(actor => actor.meta_window).map(actor => actor.meta_window.get_title()),
        });
    }

    // The whole screen as composited, cursor left out, as a PNG file at `path`.
    ScreenshotAsync([path], invocation) {
        let stream;
        try {
            stream = Gio.File.new_for_path(path).replace(null, false,
                Gio.FileCreateFlags.REPLACE_DESTINATION, null);
        } catch (error) {
            invocation.return_gerror(error);
            return;
        }
        new Shell.Screenshot().screenshot(false, stream, (shooter, result) => {
            try {
                shooter.screenshot_finish(result);
                stream.close(null);
                invocation.return_value(null);
            } catch (error) {
                invocation.return_gerror(error);
            }
        });
    }

    // A left click at (x, y) in stage coordinates, as the mouse would give it: the
    // pointer moves there, and presses and releases once the shell has seen it arrive
    // (a press in the same instant as the motion can go to the window left behind).
    ClickAsync([x, y], invocation) {
        this._pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
        const steps = [Clutter.ButtonState.PRESSED, Clutter.ButtonState.RELEASED];
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, 100, () => {
            this._pointer.notify_button(GLib.get_monotonic_time(), Clutter.BUTTON_PRIMARY,
                steps.shift());
            if (steps.length > 0)
                return GLib.SOURCE_CONTINUE;
            invocation.return_value(null);
            return GLib.SOURCE_REMOVE;
        });
    }

    // The window of process `pid` titled `title` brought forward and focused, as a click
    // on it in the Activities overview does.
    Activate(pid, title) {
        const window = global.get_window_actors().map(actor => actor.meta_window)
            .find(w => w && w.get_pid() === pid && w.get_title() === title);
        if (!window)
            throw new Error(`no window ${title} of process ${pid}`);
        Main.activateWindow(window, global.get_current_time());
    }

    // Keys pressed in order and released in reverse, named as Clutter's KEY_ constants
    // without the prefix: ['Super_L', 'Page_Down'].
    PressKeys(keys) {
        const keyvals = keys.map(name => {
            const keyval = Clutter[`KEY_${name}`];
            if (keyval === undefined)
                throw new Error(`no key named ${name}`);
            return keyval;
        });
        let now = GLib.get_monotonic_time();
        for (const keyval of keyvals)
            this._keyboard.notify_keyval(now += 10000, keyval, Clutter.KeyState.PRESSED);
        for (const keyval of keyvals.reverse())
            this._keyboard.notify_keyval(now += 10000, keyval, Clutter.KeyState.RELEASED);
    }
}

class Extension {
    enable() {
        this._probe = new Probe();
        this._exported = Gio.DBusExportedObject.wrapJSObject(PROBE_XML, this._probe);
        this._exported.export(Gio.DBus.session, PROBE_PATH);
    }

    disable() {
        this._exported.unexport();
        this._exported = null;
        this._probe = null;
    }
}

function init() {
    return new Extension();
}
