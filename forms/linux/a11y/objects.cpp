/*
 * Serves the tree's nodes to sd-bus through handler tables, without registering an object for each
 * window or button. PublishObjects puts the tables on a path prefix; for a request below it,
 * sd-bus calls Find, which resolves the path and tells whether that node has the interface, and
 * then the handler, which resolves the path again and answers from the current tree. Nothing is
 * cached between requests, so a changed tree shows in the next answer. Requests to press or focus
 * go to the Host; the other handlers only read, save for SetId, which stores a number in Objects.
 */
#include "objects.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

#include "nodes.h"

namespace forms::a11y {

namespace {

// Stands for "no object" in replies whose signature demands a reference; it lies outside kPrefix,
// so Find is not asked about it.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";

// Answers the request with what fill appends to the reply.
template <class Fill>
int Reply(sd_bus_message* m, Fill fill) {
  // A failed step leaves a negative code in r, the later steps are skipped and the half-built
  // reply is dropped; returning that code makes sd-bus answer the caller with an error. The unref
  // takes a null reply too.
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(m, &reply);
  if (r >= 0) r = fill(reply);
  // With no bus given, the message goes out on the one it was made for.
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r;
}

// An array of that signature with nothing in it.
int AppendEmpty(sd_bus_message* reply, const char* contents) {
  // contents is the element type alone: "{ss}" yields an a{ss}. The array has to be opened even
  // with nothing to put in, because the type is part of the reply.
  const int r = sd_bus_message_open_container(reply, 'a', contents);
  return r < 0 ? r : sd_bus_message_close_container(reply);
}

Objects& Self(void* userdata) { return *static_cast<Objects*>(userdata); }
Ref Node(sd_bus_message* m, void* userdata) {
  // The Ref points into the tree: use it within the one request and do not keep it.
  return Resolve(Self(userdata).tree, sd_bus_message_get_path(m));
}

// Which interfaces a node has: the application, windows and buttons each their own.
bool Has(const Ref& ref, const char* interface) {
  // Find and GetInterfaces both rely on this, so what a node claims to have and what it answers
  // for stay the same. The handlers rely on it as well: Component is refused to the application,
  // whose Ref has no window for ExtentsIn to read.
  if (ref.kind == Ref::Kind::None) return false;
  if (std::strcmp(interface, kAccessible) == 0) return true;
  if (std::strcmp(interface, kApplication) == 0) return ref.kind == Ref::Kind::Application;
  if (std::strcmp(interface, kComponent) == 0) return ref.kind != Ref::Kind::Application;
  if (std::strcmp(interface, kAction) == 0) return ref.kind == Ref::Kind::Button;
  return false;
}

int Find(sd_bus*, const char* path, const char* interface, void* userdata, void** found,
                sd_bus_error*) {
  // 0 tells sd-bus that there is no such object or interface here, so a path whose window has
  // closed fails as unknown once the tree no longer holds it.
  if (!Has(Resolve(Self(userdata).tree, path), interface)) return 0;
  *found = userdata;
  // What found is set to reaches the handlers as their userdata. It is the whole Objects, not the
  // node, which is why they resolve the path again.
  return 1;
}

int AppendRef(const Objects& self, sd_bus_message* m, NodeId id) {
  // Id 0 gives the application's own path here, not the null reference; use AppendRefOrNull where
  // 0 means that nothing was found.
  return sd_bus_message_append(m, "(so)", self.unique.c_str(), PathOf(id).c_str());
}
// A node's reference, or the protocol's null reference for none (id 0).
int AppendRefOrNull(const Objects& self, sd_bus_message* m, NodeId id) {
  return id ? AppendRef(self, m, id) : sd_bus_message_append(m, "(so)", self.unique.c_str(), kNullPath);
}
int AppendParent(const Objects& self, sd_bus_message* m, const Ref& ref) {
  switch (ref.kind) {
    case Ref::Kind::Application:
      // The application's parent belongs to another connection, so its reference carries the
      // desktop's bus name instead of this program's.
      return sd_bus_message_append(m, "(so)", self.desktopName.c_str(), self.desktopPath.c_str());
    // A window's parent is the application, which is what id 0 stands for in PathOf.
    case Ref::Kind::Window: return AppendRef(self, m, 0);
    case Ref::Kind::Button: return AppendRef(self, m, ref.window->id);
    case Ref::Kind::None: break;
  }
  return sd_bus_message_append(m, "(so)", self.unique.c_str(), kNullPath);
}

// --- org.a11y.atspi.Accessible ---
int GetName(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                   sd_bus_error*) {
  return sd_bus_message_append(reply, "s", NameOf(Resolve(Self(userdata).tree, path), Self(userdata).tree).c_str());
}
int GetEmpty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "");
}
int GetParent(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                     sd_bus_error*) {
  return AppendParent(Self(userdata), reply, Resolve(Self(userdata).tree, path));
}
int GetChildCount(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                         void* userdata, sd_bus_error*) {
  return sd_bus_message_append(reply, "i", ChildCount(Self(userdata).tree, Resolve(Self(userdata).tree, path)));
}

int GetChildAtIndex(sd_bus_message* m, void* userdata, sd_bus_error*) {
  int i = 0;
  if (const int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
  Objects& self = Self(userdata);
  // A negative or too large index gives 0 from ChildAt, and so the null reference rather than an
  // error.
  const NodeId child = ChildAt(self.tree, Node(m, userdata), i);
  return Reply(m, [&](sd_bus_message* reply) { return AppendRefOrNull(self, reply, child); });
}

int GetChildren(sd_bus_message* m, void* userdata, sd_bus_error*) {
  Objects& self = Self(userdata);
  const Ref ref = Node(m, userdata);
  return Reply(m, [&](sd_bus_message* reply) {
    int r = sd_bus_message_open_container(reply, 'a', "(so)");
    // The index stays below ChildCount, so ChildAt cannot give 0 here, which AppendRef would turn
    // into the application itself. A failed append ends the loop.
    for (int i = 0; r >= 0 && i < ChildCount(self.tree, ref); ++i) r = AppendRef(self, reply, ChildAt(self.tree, ref, i));
    return r < 0 ? r : sd_bus_message_close_container(reply);
  });
}

int GetIndexInParent(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const Ref ref = Node(m, userdata);
  // The application is a child of the desktop, whose children are not known here, hence -1; a
  // window or button answers its position in the tree.
  return sd_bus_reply_method_return(m, "i", ref.kind == Ref::Kind::Application ? -1 : ref.index);
}

int GetRelationSet(sd_bus_message* m, void*, sd_bus_error*) {
  return Reply(m, [](sd_bus_message* reply) { return AppendEmpty(reply, "(ua(so))"); });
}

int GetRole(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "u", RoleOf(Node(m, userdata)));
}
int GetRoleName(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "s", RoleNameOf(Node(m, userdata)));
}

int GetState(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const std::uint64_t s = StatesOf(Node(m, userdata));
  // The 64 state bits travel as an array of two 32-bit words, the low one first; the 2 is the
  // array's length. Bit 11, focusable, is in the first word, and bit 39, the default button,
  // becomes bit 7 of the second.
  return sd_bus_reply_method_return(m, "au", 2, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s >> 32));
}

int GetAttributes(sd_bus_message* m, void*, sd_bus_error*) {
  return Reply(m, [](sd_bus_message* reply) { return AppendEmpty(reply, "{ss}"); });
}

int GetApplication(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // Whichever node is asked, the answer is the root path, through id 0.
  return Reply(m, [&](sd_bus_message* reply) { return AppendRef(Self(userdata), reply, 0); });
}

int GetInterfaces(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const Ref ref = Node(m, userdata);
  return Reply(m, [&](sd_bus_message* reply) {
    int r = sd_bus_message_open_container(reply, 'a', "s");
    for (const char* interface : {kAccessible, kApplication, kComponent, kAction}) {
      // The strings are the interface names the tables are published under; a button gives
      // Accessible, Component and Action. An interface added to Has must be added to this list
      // too, or readers are not told of it.
      if (r >= 0 && Has(ref, interface)) r = sd_bus_message_append(reply, "s", interface);
    }
    return r < 0 ? r : sd_bus_message_close_container(reply);
  });
}

// --- org.a11y.atspi.Application ---
int GetToolkitName(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                          sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "FLTK");
}
int GetToolkitVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                             sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "1.3");
}
int GetAtspiVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                           sd_bus_error*) {
  return sd_bus_message_append(reply, "s", "2.1");
}
int GetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                 sd_bus_error*) {
  return sd_bus_message_append(reply, "i", Self(userdata).id);
}
int SetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
                 sd_bus_error*) {
  // Writes straight into Objects, where GetId reads it back; a failed read is returned as the
  // property's error.
  return sd_bus_message_read(value, "i", &Self(userdata).id);
}
int GetLocale(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "s", ""); }

// --- org.a11y.atspi.Component ---
int GetExtents(sd_bus_message* m, void* userdata, sd_bus_error*) {
  std::uint32_t coords = 0;
  if (const int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
  const Box b = ExtentsIn(Node(m, userdata), coords);
  return sd_bus_reply_method_return(m, "(iiii)", b.x, b.y, b.width, b.height);
}
int GetPosition(sd_bus_message* m, void* userdata, sd_bus_error*) {
  std::uint32_t coords = 0;
  if (const int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
  const Box b = ExtentsIn(Node(m, userdata), coords);
  return sd_bus_reply_method_return(m, "ii", b.x, b.y);
}
int GetSize(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // The coordinate system moves only the origin, so any of them would give the same size.
  const Box b = ExtentsIn(Node(m, userdata), kCoordsScreen);
  return sd_bus_reply_method_return(m, "ii", b.width, b.height);
}
int Contains(sd_bus_message* m, void* userdata, sd_bus_error*) {
  int x = 0, y = 0;
  std::uint32_t coords = 0;
  if (const int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
  // The point and the box must be in the same coordinates, so the box is converted to those the
  // caller named.
  return sd_bus_reply_method_return(m, "b", Inside(ExtentsIn(Node(m, userdata), coords), x, y));
}
int GetAccessibleAtPoint(sd_bus_message* m, void* userdata, sd_bus_error*) {
  int x = 0, y = 0;
  std::uint32_t coords = 0;
  if (const int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
  Objects& self = Self(userdata);
  const Ref ref = Node(m, userdata);
  // Stays 0, and so answers the null reference, when no button is hit or when the node asked is a
  // button itself.
  NodeId found = 0;
  if (ref.kind == Ref::Kind::Window) {
    for (std::size_t i = 0; i < ref.window->buttons.size() && !found; ++i) {
      const Ref child{Ref::Kind::Button, ref.window, &ref.window->buttons[i], static_cast<int>(i)};
      // Hidden buttons are passed over, as they may still have extents. Where shown buttons
      // overlap, the first in the tree wins, since the loop stops once found is set.
      if (child.button->showing && Inside(ExtentsIn(child, coords), x, y)) found = child.button->id;
    }
  }
  return Reply(m, [&](sd_bus_message* reply) { return AppendRefOrNull(self, reply, found); });
}
int GetLayer(sd_bus_message* m, void* userdata, sd_bus_error*) {
  // The protocol's ATSPI_LAYER_WINDOW for a window, ATSPI_LAYER_WIDGET for what is in one.
  return sd_bus_reply_method_return(m, "u", Node(m, userdata).kind == Ref::Kind::Window ? 7u : 3u);
}
int GetMDIZOrder(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "n", static_cast<std::int16_t>(-1));
}
int GrabFocus(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const Ref ref = Node(m, userdata);
  // True means that the host took the request, not that the focus has moved: Link queues it and
  // carries it out after the bus has been dispatched. Nodes other than buttons answer false
  // without asking the host.
  const bool done = ref.kind == Ref::Kind::Button && Self(userdata).host.Focus(ref.button->id);
  return sd_bus_reply_method_return(m, "b", done);
}
int GetAlpha(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "d", 1.0); }

// --- org.a11y.atspi.Action: a button's one action, "click" ---
int GetNActions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                       sd_bus_error*) {
  return sd_bus_message_append(reply, "i", 1);
}
int ActionText(sd_bus_message* m, const char* text) {
  int i = 0;
  if (const int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
  // An index other than 0 gets an empty text, not an error, as 0 is the only action there is.
  return sd_bus_reply_method_return(m, "s", i == 0 ? text : "");
}
int GetActionName(sd_bus_message* m, void*, sd_bus_error*) { return ActionText(m, "click"); }
int GetActionDescription(sd_bus_message* m, void*, sd_bus_error*) { return ActionText(m, "Presses the button"); }
// No key of its own presses a button (captions mark no access key): the binding is empty, as
// the protocol writes "none".
int GetKeyBinding(sd_bus_message* m, void*, sd_bus_error*) { return ActionText(m, ""); }
int GetActions(sd_bus_message* m, void*, sd_bus_error*) {
  return Reply(m, [](sd_bus_message* reply) {
    // The 1 is the number of structures in the array, and three strings follow for it: name,
    // description and key binding. They repeat what ActionText gives for index 0, so change both
    // together.
    return sd_bus_message_append(reply, "a(sss)", 1, "click", "Presses the button", "");
  });
}
int DoAction(sd_bus_message* m, void* userdata, sd_bus_error*) {
  int i = 0;
  if (const int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
  const Ref ref = Node(m, userdata);
  // The conditions are checked in order, so the host is asked only for action 0 on a button. As
  // with GrabFocus, true means accepted: the click runs after this handler has returned, so a
  // click that closes the window cannot pull the tree from under it.
  const bool done = i == 0 && ref.kind == Ref::Kind::Button && Self(userdata).host.Press(ref.button->id);
  return sd_bus_reply_method_return(m, "b", done);
}

// --- org.a11y.atspi.Cache: a reader may fill its cache from here at once; it is given nothing,
// and asks for each node as it needs it (announced changes keep what it keeps up to date). ---
int GetItems(sd_bus_message* m, void*, sd_bus_error*) {
  // The element type must match the signature in kCacheTable, even though no element is written.
  return Reply(m, [](sd_bus_message* reply) { return AppendEmpty(reply, "((so)(so)(so)iiassusau)"); });
}

// A method's two signatures are its arguments and its reply. sd-bus checks incoming arguments
// against the first, so a handler must read just those types and append those of the second. The
// offsets are 0, which hands the getters the Objects pointer unshifted. sd-bus keeps pointing at
// the table, so it needs static storage.
const sd_bus_vtable kAccessibleTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Name", "s", GetName, 0, 0),
    SD_BUS_PROPERTY("Description", "s", GetEmpty, 0, 0),
    SD_BUS_PROPERTY("Parent", "(so)", GetParent, 0, 0),
    SD_BUS_PROPERTY("ChildCount", "i", GetChildCount, 0, 0),
    SD_BUS_PROPERTY("Locale", "s", GetEmpty, 0, 0),
    SD_BUS_PROPERTY("AccessibleId", "s", GetEmpty, 0, 0),
    SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", GetChildAtIndex, 0),
    SD_BUS_METHOD("GetChildren", "", "a(so)", GetChildren, 0),
    SD_BUS_METHOD("GetIndexInParent", "", "i", GetIndexInParent, 0),
    SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", GetRelationSet, 0),
    SD_BUS_METHOD("GetRole", "", "u", GetRole, 0),
    SD_BUS_METHOD("GetRoleName", "", "s", GetRoleName, 0),
    SD_BUS_METHOD("GetLocalizedRoleName", "", "s", GetRoleName, 0),
    SD_BUS_METHOD("GetState", "", "au", GetState, 0),
    SD_BUS_METHOD("GetAttributes", "", "a{ss}", GetAttributes, 0),
    SD_BUS_METHOD("GetApplication", "", "(so)", GetApplication, 0),
    SD_BUS_METHOD("GetInterfaces", "", "as", GetInterfaces, 0),
    SD_BUS_VTABLE_END,
};

// The constant flag tells clients that they may keep the value for good. Id goes without it
// because it can be written.
const sd_bus_vtable kApplicationTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ToolkitName", "s", GetToolkitName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Version", "s", GetToolkitVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AtspiVersion", "s", GetAtspiVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_WRITABLE_PROPERTY("Id", "i", GetId, SetId, 0, 0),
    SD_BUS_METHOD("GetLocale", "u", "s", GetLocale, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kComponentTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Contains", "iiu", "b", Contains, 0),
    SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", GetAccessibleAtPoint, 0),
    SD_BUS_METHOD("GetExtents", "u", "(iiii)", GetExtents, 0),
    SD_BUS_METHOD("GetPosition", "u", "ii", GetPosition, 0),
    SD_BUS_METHOD("GetSize", "", "ii", GetSize, 0),
    SD_BUS_METHOD("GetLayer", "", "u", GetLayer, 0),
    SD_BUS_METHOD("GetMDIZOrder", "", "n", GetMDIZOrder, 0),
    SD_BUS_METHOD("GrabFocus", "", "b", GrabFocus, 0),
    SD_BUS_METHOD("GetAlpha", "", "d", GetAlpha, 0),
    SD_BUS_VTABLE_END,
};

// NActions may be constant because Has gives this interface to buttons only, and a button has
// exactly one action.
const sd_bus_vtable kActionTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NActions", "i", GetNActions, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetDescription", "i", "s", GetActionDescription, 0),
    SD_BUS_METHOD("GetName", "i", "s", GetActionName, 0),
    SD_BUS_METHOD("GetLocalizedName", "i", "s", GetActionName, 0),
    SD_BUS_METHOD("GetKeyBinding", "i", "s", GetKeyBinding, 0),
    SD_BUS_METHOD("GetActions", "", "a(sss)", GetActions, 0),
    SD_BUS_METHOD("DoAction", "i", "b", DoAction, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kCacheTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", GetItems, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

std::string PathOf(NodeId id) {
  if (id == 0) return kRootPath;
  char part[32];
  // Resolve parses this back in base 16, so the two must change together: id 255 becomes the
  // prefix and "/ff". A 64-bit id needs 18 characters with slash and terminator, well within 32.
  std::snprintf(part, sizeof part, "/%jx", static_cast<std::uintmax_t>(id));
  return std::string(kPrefix) + part;
}

bool PublishObjects(sd_bus* bus, Objects& objects) {
  const std::pair<const char*, const sd_bus_vtable*> tables[] = {
      {kAccessible, kAccessibleTable},
      {kApplication, kApplicationTable},
      {kComponent, kComponentTable},
      {kAction, kActionTable},
  };
  for (const auto& [interface, table] : tables) {
    // A fallback table covers the paths below the prefix, so windows and buttons can come and go
    // without being registered. With no slot asked for, the registration lasts as long as the bus,
    // and so must objects.
    if (sd_bus_add_fallback_vtable(bus, nullptr, kPrefix, interface, table, Find, &objects) < 0) return false;
  }
  // The cache is one object at a fixed path outside the prefix, so it is added plainly and needs
  // no Find.
  return sd_bus_add_object_vtable(bus, nullptr, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache", kCacheTable,
                                  &objects) >= 0;
}

}  // namespace forms::a11y
