// Test helper for the end-to-end test: takes a PNG screenshot of an X window, or asks it
// to close the way a window manager's close button does (WM_DELETE_WINDOW).
//   x11_window_tool grab WINDOW_ID FILE.png
//   x11_window_tool close WINDOW_ID
// Qt first: Xlib defines macros (Status, Bool) that clash with Qt's headers.
#include <QImage>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Grab(Display* display, Window window, const char* file) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 1;
  XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (shot == nullptr) return 1;
  QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      image.setPixel(x, y, static_cast<QRgb>(XGetPixel(shot, x, y)) | 0xff000000u);
    }
  }
  XDestroyImage(shot);
  return image.save(QString::fromLocal8Bit(file), "PNG") ? 0 : 1;
}

int Close(Display* display, Window window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (XSendEvent(display, window, False, NoEventMask, &event) == 0) return 1;
  XFlush(display);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool grab = argc == 4 && std::strcmp(argv[1], "grab") == 0;
  const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
  if (!grab && !close) {
    std::fprintf(stderr, "usage: x11_window_tool grab WINDOW FILE.png | close WINDOW\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_window_tool: cannot open the display\n");
    return 1;
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const int status = grab ? Grab(display, window, argv[3]) : Close(display, window);
  XCloseDisplay(display);
  if (status != 0) std::fprintf(stderr, "x11_window_tool: %s failed\n", argv[1]);
  return status;
}
