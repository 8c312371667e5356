/* The Wayland floor: the least a native client does to show a program's window. One xdg-shell
 * toplevel drawn once into one wl_shm buffer with cairo: the button face, the buttons' classic
 * bevels and their captions. It then answers each configure with a commit (the same pixels) and
 * waits for the compositor's close request. No toolkit, no layer, no second buffer, no frame
 * callbacks. Built twice, since a client holds its window's pixels itself and so each program is
 * measured against a floor of its own window's size:
 *   bare_wayland            the press-me window, "Form1", 300 x 200, fixed
 *   bare_wayland_runaway    the runaway window, "MainForm", 550 x 352 (RUNAWAY_WINDOW)
 * (WAYLAND_DISPLAY as for any client) */
#define _GNU_SOURCE
#include <cairo.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

#ifdef RUNAWAY_WINDOW
enum { kWidth = 550, kHeight = 352 };
static const char kTitle[] = "MainForm";
#else
enum { kWidth = 300, kHeight = 200 };
static const char kTitle[] = "Form1";
#endif

static struct wl_compositor *compositor;
static struct wl_shm *shm;
static struct xdg_wm_base *shell;
static int configured, closed;
static struct wl_surface *surface;
static int drawn;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_compositor_interface.name) == 0)
    compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
  else if (strcmp(interface, wl_shm_interface.name) == 0)
    shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
    shell = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
}
static void global_remove(void *data, struct wl_registry *registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static void ping(void *data, struct xdg_wm_base *base, uint32_t serial) {
  (void)data;
  xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener shell_listener = {ping};

static void surface_configure(void *data, struct xdg_surface *role, uint32_t serial) {
  (void)data;
  xdg_surface_ack_configure(role, serial);
  configured = 1;
  /* A configure is taken up by the next commit; sway holds a mapped window's new state (and so
   * its first frame on the output) until the client commits, or for 200 ms. The window keeps
   * its size and its pixels: the commit carries no new buffer. */
  if (drawn) wl_surface_commit(surface);
}
static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void *data, struct xdg_toplevel *t, int32_t w, int32_t h, struct wl_array *states) {
  (void)data, (void)t, (void)w, (void)h, (void)states;
}
static void toplevel_close(void *data, struct xdg_toplevel *t) {
  (void)data, (void)t;
  closed = 1;
}
static const struct xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close, NULL, NULL};

static void rgb(cairo_t *cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

/* A one-pixel line from (x0, y0) to (x1, y1), inclusive, horizontal or vertical. */
static void line(cairo_t *cr, int x0, int y0, int x1, int y1) {
  cairo_rectangle(cr, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  cairo_fill(cr);
}

/* A classic raised button with its caption centred; a default one has a black frame. */
static void button(cairo_t *cr, int x, int y, int w, int h, const char *caption, int is_default) {
  if (is_default) {
    rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    x++, y++, w -= 2, h -= 2;
  }
  rgb(cr, 255, 255, 255);
  line(cr, x, y, x + w - 2, y);
  line(cr, x, y, x, y + h - 2);
  rgb(cr, 0, 0, 0);
  line(cr, x, y + h - 1, x + w - 1, y + h - 1);
  line(cr, x + w - 1, y, x + w - 1, y + h - 1);
  rgb(cr, 128, 128, 128);
  line(cr, x + 1, y + h - 2, x + w - 2, y + h - 2);
  line(cr, x + w - 2, y + 1, x + w - 2, y + h - 2);
  cairo_text_extents_t e;
  cairo_text_extents(cr, caption, &e);
  rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x + (w - e.width) / 2 - e.x_bearing, y + (h - e.height) / 2 - e.y_bearing);
  cairo_show_text(cr, caption);
}

int main(void) {
  struct wl_display *display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "bare_wayland: cannot connect to the Wayland display\n");
    return 1;
  }
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!compositor || !shm || !shell) {
    fprintf(stderr, "bare_wayland: the compositor lacks wl_shm or xdg-shell\n");
    return 1;
  }
  xdg_wm_base_add_listener(shell, &shell_listener, NULL);
  surface = wl_compositor_create_surface(compositor);
  struct xdg_surface *role = xdg_wm_base_get_xdg_surface(shell, surface);
  xdg_surface_add_listener(role, &surface_listener, NULL);
  struct xdg_toplevel *toplevel = xdg_surface_get_toplevel(role);
  xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
  xdg_toplevel_set_title(toplevel, kTitle);
  xdg_toplevel_set_app_id(toplevel, "bare_wayland");
#ifndef RUNAWAY_WINDOW
  xdg_toplevel_set_min_size(toplevel, kWidth, kHeight);
  xdg_toplevel_set_max_size(toplevel, kWidth, kHeight);
#endif
  wl_surface_commit(surface);

  /* Drawn while the compositor answers the first commit. */
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, kWidth), size = stride * kHeight;
  const int fd = memfd_create("bare", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return 1;
  unsigned char *pixels = mmap(NULL, (size_t)size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return 1;
  cairo_surface_t *target = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, kWidth, kHeight, stride);
  cairo_t *cr = cairo_create(target);
  rgb(cr, 212, 208, 200);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
#ifdef RUNAWAY_WINDOW
  button(cr, 198, 115, 60, 20, "Нажми меня", 0);
#else
  button(cr, 210, 110, 80, 30, "Нажми меня!", 0);
  button(cr, 110, 160, 80, 30, "Выход", 1);
#endif
  cairo_destroy(cr);
  cairo_surface_flush(target);
  struct wl_shm_pool *pool = wl_shm_create_pool(shm, fd, size);
  struct wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);

  while (!configured && wl_display_dispatch(display) >= 0) {
  }
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage(surface, 0, 0, kWidth, kHeight);
  wl_surface_commit(surface);
  drawn = 1;
  while (!closed && wl_display_dispatch(display) >= 0) {
  }
  cairo_surface_destroy(target);
  wl_display_disconnect(display);
  return 0;
}
