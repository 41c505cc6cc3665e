"""A stand-in of the desktop portal's Screenshot on the session bus. It answers each request with
the picture file given, or as a user who cancelled, and prints each request's options.
usage: portal_stand_in.py <picture.png> picture|cancel"""
import sys

from gi.repository import Gio, GLib

PICTURE, ANSWER = sys.argv[1], sys.argv[2]
INTERFACE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.portal.Screenshot">
    <method name="Screenshot">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>""").interfaces[0]


def on_call(bus, sender, path, interface, method, parameters, invocation):
    _, options = parameters.unpack()
    print(f"Screenshot {sorted(options.items())}", flush=True)
    token = options.get("handle_token", "t")
    request = f"/org/freedesktop/portal/desktop/request/{sender[1:].replace('.', '_')}/{token}"
    invocation.return_value(GLib.Variant("(o)", (request,)))
    answered = ANSWER == "picture"
    results = {"uri": GLib.Variant("s", "file://" + PICTURE)} if answered else {}
    bus.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                    GLib.Variant("(ua{sv})", (0 if answered else 1, results)))


bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/org/freedesktop/portal/desktop", INTERFACE, on_call, None, None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("ready", flush=True), lambda *_: loop.quit())
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
