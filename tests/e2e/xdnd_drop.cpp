// xdnd_drop WINDOW FILE: drops the file on the X window (a top-level window's id) as a file
// manager's drag does, by the XDND protocol: enter, position over the window's middle, drop,
// and the file's URI handed over as text/uri-list when the window asks for it. Exits 0 once the
// window said it has finished with the drop, 1 when it refused it or did not answer in time.
#include <xcb/xcb.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <time.h>

namespace {

// Opened once in main before the first use of Atom or Send, which both rely on it.
xcb_connection_t* connection = nullptr;

// Creates the atom if the server does not have it, and waits for the reply. A failed request gives
// XCB_ATOM_NONE.
xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

void Send(xcb_window_t target, xcb_atom_t type, const uint32_t (&data)[5]) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = target;
  event.type = type;
  for (int i = 0; i < 5; ++i) event.data.data32[i] = data[i];
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client selected.
  xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  // xcb only queues requests. Without the flush the message could stay here while main waits for
  // its answer.
  xcb_flush(connection);
}

// "file://" and the path with the bytes a URI cannot hold written as %XX.
std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  // The bytes are taken as unsigned because isalnum is undefined for negative values, which bytes
  // above 127 would be as signed char.
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-_.~", c)) {
      uri += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating zero.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  // In text/uri-list each line ends with CR LF, the last one too.
  return uri + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xdnd_drop WINDOW FILE\n");
    return 2;
  }
  // Base 0 takes the window id in decimal or, with 0x, in hexadecimal.
  const xcb_window_t target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  const std::string uri = FileUri(argv[2]);
  connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

  // The drag's source: a window of our own that owns the drop's selection.
  const xcb_window_t source = xcb_generate_id(connection);
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // The window is never mapped. It only has to exist, so that the target can address its replies
  // to it.
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t selection = Atom("XdndSelection");
  const xcb_atom_t uriList = Atom("text/uri-list");
  const xcb_atom_t copy = Atom("XdndActionCopy");
  // Taken before the first message, since the target may ask for the data as soon as it knows of
  // the drag.
  xcb_set_selection_owner(connection, source, selection, XCB_CURRENT_TIME);

  // The middle of the target, on the screen.
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, target), nullptr);
  if (!geometry) return 1;
  // The geometry's own x and y are relative to the parent, which may be a window manager's frame,
  // so the server is asked for the place on the root window.
  xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
      connection,
      xcb_translate_coordinates(connection, target, screen->root, geometry->width / 2,
                                geometry->height / 2),
      nullptr);
  if (!place) return 1;
  // x goes into the upper 16 bits and y into the lower: 300, 200 gives 0x012C00C8. The cast of y
  // to 16 bits keeps a negative y from filling the upper half with ones.
  const uint32_t at = static_cast<uint32_t>(place->dst_x) << 16 | static_cast<uint16_t>(place->dst_y);
  std::free(place);
  std::free(geometry);

  constexpr uint32_t Version = 5;
  // The version stands in the top byte, 0x05000000. The clear lowest bit says that the types
  // offered are all in this message, here just one.
  Send(target, Atom("XdndEnter"), {source, Version << 24, uriList, 0, 0});
  Send(target, Atom("XdndPosition"), {source, 0, at, XCB_CURRENT_TIME, copy});
  const xcb_atom_t status = Atom("XdndStatus");
  const xcb_atom_t finished = Atom("XdndFinished");
  bool dropped = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // Polling does not block, so the deadline is looked at even when nothing arrives. The pointer
    // frees each event with free, as xcb requires.
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection),
                                                                     &std::free);
    if (xcb_connection_has_error(connection)) return 1;
    if (!event) {
      struct timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
      continue;
    }
    // The top bit marks events sent by another client. Left in, a client message, 33, would arrive
    // as 161 and match nothing.
    const uint8_t kind = event->response_type & 0x7F;
    if (kind == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
      // A target may send several status messages, but the drop must go out once. Bit 0 of the
      // second word says whether it accepts.
      if (message->type == status && !dropped) {
        if (!(message->data.data32[1] & 1)) {
          std::fprintf(stderr, "xdnd_drop: the window does not take the drop\n");
          return 1;
        }
        Send(target, Atom("XdndDrop"), {source, 0, XCB_CURRENT_TIME, 0, 0});
        dropped = true;
      } else if (message->type == finished) {
        return 0;
      }
    } else if (kind == XCB_SELECTION_REQUEST) {
      const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event.get());
      xcb_selection_notify_event_t reply{};
      reply.response_type = XCB_SELECTION_NOTIFY;
      reply.time = request->time;
      reply.requestor = request->requestor;
      reply.selection = request->selection;
      reply.target = request->target;
      // None means refusal, and stays so for any type but the URI list. For that one the data is
      // written to the property first and the notice sent after, so the requestor finds it there.
      reply.property = XCB_ATOM_NONE;
      if (request->target == uriList) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor,
                            request->property, uriList, 8, static_cast<uint32_t>(uri.size()),
                            uri.data());
        reply.property = request->property;
      }
      xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&reply));
      xcb_flush(connection);
    }
  }
  std::fprintf(stderr, "xdnd_drop: no answer from the window\n");
  return 1;
}
