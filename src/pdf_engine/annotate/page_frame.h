// The page as the viewer shows it, and the way back to the page's default user space.
//
// Stamps are placed on the page as it is rendered: cut to its crop box and turned clockwise
// by its /Rotate, with the origin at the lower-left corner of what is shown, y upward. The
// annotation's /Rect and the drawing of its form live in default user space, so both are
// mapped back: /Rect is the placed box's image in user space, and on a turned page the form
// gets a /Matrix that turns it against the page, so that it shows upright where it was placed.
// An unturned page whose crop box starts at 0 0 maps every point to itself.
#pragma once

#include <array>
#include <optional>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf_engine/annotate/geometry.h"

namespace pdf_engine::annotate {

struct PageFrame {
  double x0 = 0, y0 = 0;           // lower-left corner of the crop box, user space
  double width = 0, height = 0;    // crop box size, user space (before turning)
  int rotate = 0;                  // 0, 90, 180 or 270: clockwise turn when shown
};

// Reads the shown box: the page's crop box cut to its media box (both inherited and
// normalised; the media box when there is no crop box or the two do not overlap), and its
// /Rotate (inherited) as shown_rotation reads it. A page without usable boxes gives a frame at
// 0 0, which maps unchanged.
PageFrame page_frame(QPDFObjectHandle page);

// The clockwise turn (0, 90, 180 or 270) the page renderer (PDFium) applies for a /Rotate
// value: the whole quarter turns it holds, modulo four, so 135 shows as 90, 359 as 270, -90 as
// 270 and 45 as 0; a real counts by its integer part (90.7 is 90); anything but a number is 0.
int shown_rotation(QPDFObjectHandle rotate);

// The user-space box covered by a box given in the displayed frame (corners normalised).
Box displayed_to_user(const PageFrame& frame, const Box& displayed);

// The /Matrix a form needs so that its drawing shows upright on the page: the turn of the
// displayed frame back into user space (90: [0 1 -1 0 0 0], 180: [-1 0 0 -1 0 0],
// 270: [0 -1 1 0 0 0]); nullopt for an unturned page.
std::optional<std::array<double, 6>> form_matrix(const PageFrame& frame);

}  // namespace pdf_engine::annotate
