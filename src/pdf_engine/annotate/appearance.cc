/*
 * Turns a stamp's elements into the content stream of a PDF form with its fonts, images and
 * opacity states. The entry function opens an outer q, turns the whole stamp about its centre, and
 * sends each element to the matching draw overload, which appends operators to one shared buffer
 * and registers the resources it uses. Once the outer Q is written, finish() packs buffer and
 * resources into the form, so it has to run last. Elements measure y downwards from the top of the
 * box, PDF upwards from the bottom, so each draw flips y with H.
 */
#include "pdf_engine/annotate/appearance.h"

#include <optional>
#include <string>
#include <string_view>

#include <qpdf/QPDF.hh>

#include "pdf_engine/annotate/content.h"
#include "pdf_engine/annotate/fonts.h"
#include "pdf_engine/annotate/geometry.h"
#include "pdf_engine/annotate/paint.h"
#include "pdf_engine/annotate/pdf_objects.h"
#include "pdf_engine/annotate/pdf_string.h"
#include "pdf_engine/annotate/placeholders.h"
#include "pdf_engine/annotate/stamp_fonts.h"
#include "pdf_engine/annotate/svg_path.h"
#include "pdf_engine/annotate/text_encoding.h"
#include "pdf_engine/annotate/transform.h"
#include "util/base64.h"
#include "util/image.h"

namespace pdf_engine::annotate {
namespace {

// Distance of a cubic curve's control points from its end points, as a share of the radius, that
// makes the curve pass for a quarter circle: radius 10 puts them 5.52 away.
constexpr double kBezierCircle = 0.5522847498;
constexpr double kDefaultFontSize = 12;
constexpr double kBaselineDrop = 0.72;

// State of one appearance under construction.
struct Builder {
  QPDF& doc;
  const model::SaveStamp& stamp;
  double H;  // box height: form y = H - element y
  StampFonts& text_fonts;
  Notices* notices;
  std::string buf;
  // Resource name to object for this form alone; finish() writes /XObject and /ExtGState only when
  // their maps have entries.
  ResourceMap fonts, images, states;
  uint32_t image_count = 0, state_count = 0;

  void coord(double v) { put_number(buf, v, kCoordDecimals); }
  void pt(double x, double y) {
    coord(x);
    coord(y);
  }

  // The element's "q" and its graphics state.
  void open(const std::optional<double>& opacity) {
    // Pairs with the Q of close(), so colour, width, rotation and opacity end with the element. A
    // draw that has called open() must reach close(), or the state leaks into the elements after
    // it.
    put_op(buf, "q");
    if (opacity) {
      std::string name = add_ext_g_state(doc, states, state_count, *opacity);
      put_op(buf, "/" + name + " gs");
    }
  }
  void close() { put_op(buf, "Q"); }

  void draw(const model::Rect& e) {
    open(e.opacity);
    // The lower edge in form coordinates: in a box 100 high, an element at y 20 with height 30 has
    // its bottom at 50 and its top at 80.
    const double bottom = H - e.y - e.h;
    apply_rotation(buf, e.rotation, e.x, H - e.y);
    const Paint paint = resolve_paint(e.fill, e.stroke, e.stroke_width);
    // Written before the path begins, because PDF allows no colour or width operators between
    // building a path and painting it.
    emit_paint_state(buf, paint);
    if (e.corner_radius && *e.corner_radius > 0) {
      // Held to half the shorter side so that opposite corners cannot overlap: a 40 by 10 box with
      // radius 8 gets 5.
      const double r = std::min({*e.corner_radius, e.w / 2, e.h / 2});
      const double k = r * kBezierCircle;
      const double top = bottom + e.h, right = e.x + e.w, x = e.x;
      // Clockwise from the left end of the top edge, each side followed by the curve of the next
      // corner.
      pt(x + r, top), put_op(buf, "m");
      pt(right - r, top), put_op(buf, "l");
      pt(right - r + k, top), pt(right, top - r + k), pt(right, top - r), put_op(buf, "c");
      pt(right, bottom + r), put_op(buf, "l");
      pt(right, bottom + r - k), pt(right - r + k, bottom), pt(right - r, bottom), put_op(buf, "c");
      pt(x + r, bottom), put_op(buf, "l");
      pt(x + r - k, bottom), pt(x, bottom + r - k), pt(x, bottom + r), put_op(buf, "c");
      pt(x, top - r), put_op(buf, "l");
      pt(x, top - r + k), pt(x + r - k, top), pt(x + r, top), put_op(buf, "c");
      put_op(buf, "h");
    } else {
      pt(e.x, bottom), pt(e.w, e.h), put_op(buf, "re");
    }
    emit_paint_op(buf, paint);
    close();
  }

  void draw(const model::Ellipse& e) {
    open(e.opacity);
    const double cx = e.cx, cy = H - e.cy, rx = e.rx, ry = e.ry;
    apply_rotation(buf, e.rotation, cx, cy);
    const Paint paint = resolve_paint(e.fill, e.stroke, e.stroke_width);
    emit_paint_state(buf, paint);
    const double kx = rx * kBezierCircle, ky = ry * kBezierCircle;
    // Four quarter curves, counterclockwise from the rightmost point; the last one ends where the
    // first began.
    pt(cx + rx, cy), put_op(buf, "m");
    pt(cx + rx, cy + ky), pt(cx + kx, cy + ry), pt(cx, cy + ry), put_op(buf, "c");
    pt(cx - kx, cy + ry), pt(cx - rx, cy + ky), pt(cx - rx, cy), put_op(buf, "c");
    pt(cx - rx, cy - ky), pt(cx - kx, cy - ry), pt(cx, cy - ry), put_op(buf, "c");
    pt(cx + kx, cy - ry), pt(cx + rx, cy - ky), pt(cx + rx, cy), put_op(buf, "c");
    emit_paint_op(buf, paint);
    close();
  }

  void draw(const model::Line& e) {
    open(e.opacity);
    apply_rotation(buf, e.rotation, 0, H);
    bool drawn = true;
    // A missing or empty stroke writes no colour, so the line takes the one in force; a colour
    // that does not parse suppresses the line altogether.
    if (e.stroke && !e.stroke->empty()) {
      if (auto c = parse_hex_color(*e.stroke)) {
        emit_color(buf, *c, "RG");
      } else {
        drawn = false;  // "none", "transparent": no line
      }
    }
    if (drawn) {
      coord(e.stroke_width.value_or(kDefaultStrokeWidth)), put_op(buf, "w");
      pt(e.x1, H - e.y1), put_op(buf, "m");
      pt(e.x2, H - e.y2), put_op(buf, "l");
      put_op(buf, "S");
    }
    close();
  }

  void draw(const model::Path& e) {
    open(e.opacity);
    apply_rotation(buf, e.rotation, 0, H);
    const Paint paint = resolve_paint(e.fill, e.stroke, e.stroke_width);
    // Built apart from the main buffer, because the paint state has to stand before the path but
    // is wanted only if the path turns out to have content.
    std::string path;
    // A painting operator needs a path; data that yields none draws nothing at all.
    if (emit_svg_path(path, e.d, H)) {
      emit_paint_state(buf, paint);
      buf += path;
      emit_paint_op(buf, paint);
    }
    close();
  }

  void draw(const model::Text& e) {
    // Placeholders are filled before the font is chosen, since a field's value may hold characters
    // the standard fonts lack. The shaped branch does its own open() and close(), so it must be
    // taken before open() here.
    const std::string shown = fill_placeholders(e.content, stamp.fields, stamp.template_name);
    if (!fits_standard_font(shown, e.font_family)) {
      draw_shaped(e, shown);
      return;
    }
    open(e.opacity);
    const double size = e.font_size.value_or(kDefaultFontSize);
    const StandardFont font = font_for_family(e.font_family);
    if (!fonts.count(font.resource)) fonts[font.resource] = add_font(doc, font.base_font);
    // The element's y is the top of the text; with H 100, y 20 and size 10 the baseline lies at
    // 100 - 20 - 7.2 = 72.8.
    const double baseline = H - e.y - kBaselineDrop * size;
    apply_rotation(buf, e.rotation, e.x, H - e.y);
    if (e.color) {
      // Unlike a line's stroke, a colour that does not parse leaves the text drawn, in the colour
      // in force.
      if (auto c = parse_hex_color(*e.color)) emit_color(buf, *c, "rg");
    }
    put_op(buf, "BT");
    buf += "/";
    buf += font.resource;
    buf += " ";
    put_number(buf, size, kFontSizeDecimals);
    put_op(buf, "Tf");
    const double width = pdf_text_width(shown, font.base_font, size);
    pt(aligned_start(e, width), baseline), put_op(buf, "Td");
    buf += "(";
    // Encoded first and escaped second, so that the escapes apply to the very bytes that stand
    // between the parentheses.
    buf += escape_pdf_string(utf8_to_win_ansi(shown));
    put_op(buf, ") Tj");
    put_op(buf, "ET");
    close();
  }

  // Text the standard fonts cannot show: shaped, in embedded fonts.
  void draw_shaped(const model::Text& e, const std::string& shown) {
    open(e.opacity);
    const double size = e.font_size.value_or(kDefaultFontSize);
    const auto shaped = text_fonts.shape(shown, e.font_family, stamp.template_name, notices);
    const double baseline = H - e.y - kBaselineDrop * size;
    apply_rotation(buf, e.rotation, e.x, H - e.y);
    if (e.color) {
      if (auto c = parse_hex_color(*e.color)) emit_color(buf, *c, "rg");
    }
    // The shaped advance is per unit of font size: 3.5 at size 12 makes a width of 42 for the
    // alignment.
    text_fonts.emit(buf, shaped, size, aligned_start(e, shaped.advance * size), baseline, shown,
                    fonts);
    close();
  }

  // The element's x is the anchor that the alignment refers to: with x 100 and width 30, "right"
  // starts at 70 and "center" at 85. Any other value, or none, starts at x itself.
  static double aligned_start(const model::Text& e, double width) {
    if (e.align == "right") return e.x - width;
    if (e.align == "center") return e.x - width / 2;
    return e.x;
  }

  void draw(const model::Image& e) {
    auto name = add_image(e.src);
    if (!name) return;  // not drawable: no q, no objects
    open(e.opacity);
    const double bottom = H - e.y - e.h;
    apply_rotation(buf, e.rotation, e.x, H - e.y);
    // PDF draws an image into a unit square, so this matrix scales it to w by h and moves its
    // lower-left corner to (x, bottom).
    coord(e.w);
    buf += "0 0 ";
    coord(e.h);
    pt(e.x, bottom);
    put_op(buf, "cm");
    put_op(buf, "/" + *name + " Do");
    close();
  }

  void left_out(const std::string& why) {
    if (notices) {
      notices->push_back({Notice::Kind::ContentLeftOut,
                          "An image of stamp \"" + stamp.template_name + "\" was left out: " + why});
    }
  }

  // Decodes the picture of a data URL and adds it (and its soft mask) as image XObjects;
  // returns the resource name, or nullopt (with a notice) when the source is not a usable
  // PNG or JPEG.
  std::optional<std::string> add_image(std::string_view src) {
    const auto comma = src.find(',');
    if (comma == std::string_view::npos) {
      left_out("its source is not a data URL");
      return std::nullopt;
    }
    std::string_view payload = src.substr(comma + 1);
    // The data ends at a second comma if there is one. The part before the first comma is not
    // examined: the leading bytes decide between PNG and JPEG, whatever type the URL states.
    payload = payload.substr(0, payload.find(','));
    const auto bytes = util::base64_decode(payload);
    if (!bytes) {
      left_out("its data is not valid Base64");
      return std::nullopt;
    }
    const std::string_view b = *bytes;
    const bool png = b.starts_with("\x89PNG\r\n\x1a\n");
    const bool jpeg = b.starts_with("\xFF\xD8\xFF");
    if (!png && !jpeg) {
      left_out("it is neither a PNG nor a JPEG picture");
      return std::nullopt;
    }
    util::RgbImage img;
    try {
      img = util::decode_image_rgb(b);  // refuses over-large pictures from the header
    } catch (const std::exception& e) {
      left_out(std::string("it cannot be decoded (") + e.what() + ")");
      return std::nullopt;
    }
    if (img.width <= 0 || img.height <= 0) {
      left_out("it has no pixels");
      return std::nullopt;
    }

    // Serves both the picture and its mask, so their sizes agree. At 8 bits per component a 10 by
    // 4 picture takes 120 bytes in /DeviceRGB and 40 in /DeviceGray.
    auto image_dict = [&](const char* colour_space, std::string data) {
      auto s = QPDFObjectHandle::newStream(&doc, std::move(data));
      auto d = s.getDict();
      d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
      d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
      d.replaceKey("/Width", QPDFObjectHandle::newInteger(img.width));
      d.replaceKey("/Height", QPDFObjectHandle::newInteger(img.height));
      d.replaceKey("/ColorSpace", QPDFObjectHandle::newName(colour_space));
      d.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
      // Smoothed when drawn larger than its pixels, as the screen shows it (PDFium, poppler
      // and MuPDF draw an image without this with square blocks of its pixels).
      d.replaceKey("/Interpolate", QPDFObjectHandle::newBool(true));
      return s;
    };
    // Counted only after every check has passed, so a picture left out uses up no name.
    ++image_count;
    std::string name = "Im" + std::to_string(image_count);
    auto image = image_dict("/DeviceRGB", std::move(img.rgb));
    if (img.alpha) image.getDict().replaceKey("/SMask", image_dict("/DeviceGray", std::move(*img.alpha)));
    // Only the picture gets a resource name; the mask is reached through its /SMask entry.
    images[name] = image.getObjGen();
    return name;
  }

  QPDFObjGen finish() {
    // Keeps the /Font dictionary from being empty, even for a stamp without text.
    if (!fonts.count("F1")) fonts["F1"] = add_font(doc, "Helvetica");
    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", resource_dict(doc, fonts));
    if (!images.empty()) resources.replaceKey("/XObject", resource_dict(doc, images));
    if (!states.empty()) resources.replaceKey("/ExtGState", resource_dict(doc, states));
    // The bounds of the turned stamp, since the content was rotated inside the form; the unturned
    // box would clip its corners.
    const Box bb = stamp_bbox(stamp.width, stamp.height, stamp.rotation);
    return add_form(doc, buf, box_array(bb.x0, bb.y0, bb.x1, bb.y1), resources);
  }
};

}  // namespace

// With `fonts` given, faces are shared between stamps and the caller must call its finish() after
// the last one, as plan_pages does. With null, a set local to this call is used and finished here,
// after all elements are drawn.
QPDFObjGen build_element_appearance_stream(const model::SaveStamp& stamp,
                                           const std::vector<model::StampElement>& elements,
                                           QPDF& doc, Notices* notices, StampFonts* fonts) {
  std::optional<StampFonts> own;
  if (!fonts) fonts = &own.emplace(doc);
  // Filled by position: a change to the order of Builder's fields must be matched here. The two
  // counters keep their default of 0.
  Builder b{doc, stamp, stamp.height, *fonts, notices, {}, {}, {}, {}};
  put_op(b.buf, "q");
  apply_rotation(b.buf, stamp.rotation, stamp.width / 2, stamp.height / 2);
  for (const auto& element : elements) {
    // Elements are painted in list order, later ones over earlier ones. An element type without a
    // draw overload does not compile.
    std::visit([&b](const auto& e) { b.draw(e); }, element);
  }
  put_op(b.buf, "Q");
  if (own) own->finish();
  return b.finish();
}

}  // namespace pdf_engine::annotate
