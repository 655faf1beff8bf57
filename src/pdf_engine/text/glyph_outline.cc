/*
 * Walks a glyph through HarfBuzz's draw callbacks and writes its segments as PDF path operators.
 * glyph_outline fills a Pen with origin and scale, HarfBuzz passes it to the callbacks as their
 * data pointer, and the text grows in the order they are called. The callback table is shared
 * between calls, but the Pen is local to one, so nothing carries over.
 */
#include "pdf_engine/text/glyph_outline.h"

#include <cstdio>

#include <hb.h>

namespace pdf_engine::text {
namespace {

struct Pen {
  std::string out;
  double x, y, k;  // origin and scale (page units per font unit)
  void point(double px, double py) {
    char buf[64];
    // With 1000 units to the em and size 12, k is 0.012, so a point at 500 with the origin at 100
    // is written as 106.000. The trailing space separates it from the next number or operator.
    std::snprintf(buf, sizeof buf, "%.3f %.3f ", x + px * k, y + py * k);
    out += buf;
  }
};

void move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* pen = static_cast<Pen*>(data);
  pen->point(x, y);
  pen->out += "m\n";
}

void line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* pen = static_cast<Pen*>(data);
  pen->point(x, y);
  pen->out += "l\n";
}

void quadratic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t* st, float cx, float cy, float x, float y,
                  void*) {
  auto* pen = static_cast<Pen*>(data);
  // PDF paths have no quadratic operator, so the curve is raised to a cubic. Its start is not an
  // argument and comes from the draw state. The new control points lie two thirds of the way from
  // each end to the old one: start 0, control 30 and end 60 give 20 and 40.
  const double x0 = st->current_x, y0 = st->current_y;
  pen->point(x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0));
  pen->point(x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y));
  pen->point(x, y);
  pen->out += "c\n";
}

void cubic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y,
              float x, float y, void*) {
  auto* pen = static_cast<Pen*>(data);
  pen->point(c1x, c1y);
  pen->point(c2x, c2y);
  pen->point(x, y);
  pen->out += "c\n";
}

void close_path(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  static_cast<Pen*>(data)->out += "h\n";
}

hb_draw_funcs_t* draw_funcs() {
  static hb_draw_funcs_t* funcs = [] {  // thread-safe, once; immutable, never freed
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, move_to, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, line_to, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, quadratic_to, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, cubic_to, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, close_path, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

std::string glyph_outline(const FontFace& face, uint32_t gid, double x, double y, double size) {
  Pen pen{{}, x, y, size / face.units_per_em()};
  hb_font_get_glyph_shape(face.font(), gid, draw_funcs(), &pen);
  return pen.out;
}

}  // namespace pdf_engine::text
