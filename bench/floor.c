/* The floor: the least a desktop program can do to look like the press-me window. Maps a
 * 300 x 200 window titled "Form1", paints two bevelled push buttons with their captions through
 * Xft and waits. Exits on the window manager's close request, or on a signal (default action).
 * Painting goes through a pixmap and one copy, so that a watcher sees the finished picture at
 * once, as it does for a double-buffered toolkit window.
 *   floor           paints once and sleeps until the next event
 *   floor --jump    also moves the first button to another cell of a 3 x 3 grid every 500 ms and
 *                   repaints the place it left and the place it takes: the least a ticking
 *                   press-me window can cost. */
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

enum { kWidth = 300, kHeight = 200 };

static unsigned long Pixel(Display* d, unsigned r, unsigned g, unsigned b) {
  XColor c = {0};
  c.red = (unsigned short)(r * 257);
  c.green = (unsigned short)(g * 257);
  c.blue = (unsigned short)(b * 257);
  XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
  return c.pixel;
}

struct Painter {
  Display* d;
  Drawable target;
  GC gc;
  XftDraw* draw;
  XftFont* font;
  XftColor text;
  unsigned long face, light, shadow, dark;
};

static void Line(struct Painter* p, unsigned long pixel, int x0, int y0, int x1, int y1) {
  XSetForeground(p->d, p->gc, pixel);
  XDrawLine(p->d, p->target, p->gc, x0, y0, x1, y1);
}

/* A raised button: light top-left edges, two shades of shadow bottom-right, centred caption. */
static void Button(struct Painter* p, int x, int y, int w, int h, const char* caption) {
  XSetForeground(p->d, p->gc, p->face);
  XFillRectangle(p->d, p->target, p->gc, x, y, (unsigned)w, (unsigned)h);
  Line(p, p->light, x, y, x + w - 2, y);
  Line(p, p->light, x, y, x, y + h - 2);
  Line(p, p->dark, x, y + h - 1, x + w - 1, y + h - 1);
  Line(p, p->dark, x + w - 1, y, x + w - 1, y + h - 1);
  Line(p, p->shadow, x + 1, y + h - 2, x + w - 2, y + h - 2);
  Line(p, p->shadow, x + w - 2, y + 1, x + w - 2, y + h - 2);
  XGlyphInfo extents;
  const int len = (int)strlen(caption);
  XftTextExtentsUtf8(p->d, p->font, (const FcChar8*)caption, len, &extents);
  const int tx = x + (w - extents.xOff) / 2;
  const int ty = y + (h + p->font->ascent - p->font->descent) / 2;
  XftDrawStringUtf8(p->draw, &p->text, p->font, tx, ty, (const FcChar8*)caption, len);
}

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Sleeps until an X event arrives or the time comes; 1 if it came. */
static int WaitUntil(Display* d, double deadlineMs) {
  while (!XPending(d)) {
    const double left = deadlineMs - NowMs();
    if (left <= 0) return 1;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ConnectionNumber(d), &readable);
    struct timeval t = {(time_t)(left / 1e3), (suseconds_t)(left * 1e3) % 1000000};
    select(ConnectionNumber(d) + 1, &readable, NULL, NULL, &t);
  }
  return 0;
}

static void Copy(struct Painter* p, Window window, int x, int y, int w, int h) {
  XCopyArea(p->d, p->target, window, p->gc, x, y, (unsigned)w, (unsigned)h, x, y);
}

int main(int argc, char** argv) {
  const int jump = argc > 1 && strcmp(argv[1], "--jump") == 0;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  const int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  const Colormap colormap = DefaultColormap(d, screen);
  const unsigned long face = Pixel(d, 212, 208, 200);

  XSetWindowAttributes attributes;
  attributes.background_pixel = face;
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  const Window window = XCreateWindow(d, RootWindow(d, screen), 155, 107, kWidth, kHeight, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XStoreName(d, window, "Form1");
  Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, window, &deleteWindow, 1);
  XMapWindow(d, window);

  const Pixmap back = XCreatePixmap(d, window, kWidth, kHeight, (unsigned)DefaultDepth(d, screen));
  struct Painter p = {d, back, XCreateGC(d, back, 0, NULL), XftDrawCreate(d, back, visual, colormap),
                      XftFontOpen(d, screen, XFT_FAMILY, XftTypeString, "DejaVu Sans Condensed", XFT_PIXEL_SIZE,
                                  XftTypeDouble, 11.0, NULL),
                      {0}, face, Pixel(d, 255, 255, 255), Pixel(d, 128, 128, 128), Pixel(d, 64, 64, 64)};
  XftColorAllocName(d, visual, colormap, "black", &p.text);
  XSetGraphicsExposures(d, p.gc, False); /* no NoExpose event after each copy */

  int cell = 0;
  double nextTick = NowMs() + 500;
  for (;;) {
    if (jump && WaitUntil(d, nextTick)) {
      /* 4 and 9 are coprime: the cells come round in turn, each a different one. */
      const int from = cell;
      cell = (cell * 4 + 1) % 9;
      const int x0 = from % 3 * 100 + 10, y0 = from / 3 * 50 + 10, x1 = cell % 3 * 100 + 10, y1 = cell / 3 * 50 + 10;
      XSetForeground(d, p.gc, face);
      XFillRectangle(d, back, p.gc, x0, y0, 80, 30);
      Button(&p, x1, y1, 80, 30, "Нажми меня!");
      Copy(&p, window, x0, y0, 80, 30);
      Copy(&p, window, x1, y1, 80, 30);
      XFlush(d);
      nextTick += 500;
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && (Atom)e.xclient.data.l[0] == deleteWindow) break;
    if (e.type != Expose || e.xexpose.count != 0) continue;
    XSetForeground(d, p.gc, face);
    XFillRectangle(d, back, p.gc, 0, 0, kWidth, kHeight);
    Button(&p, cell % 3 * 100 + 10, cell / 3 * 50 + 10, 80, 30, "Нажми меня!");
    Button(&p, 110, 160, 80, 30, "Выход");
    XCopyArea(d, back, window, p.gc, 0, 0, kWidth, kHeight, 0, 0);
    XFlush(d);
  }
  XCloseDisplay(d);
  return 0;
}
