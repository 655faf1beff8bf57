// A reduced SVG path language: absolute M, L, C and Z/z.
#pragma once

#include <string>
#include <string_view>

namespace pdf_engine::annotate {

// Translates path data `d` (element frame: origin top-left, y downward) into path
// construction operators in form space (x unchanged, y -> box_height - y), 4 decimals:
//   M x y -> "x Y m", after which further pairs are implicit line-tos;
//   L x y -> "x Y l";  C x1 y1 x2 y2 x y -> "... c";  Z or z -> "h".
// Separators are space, tab, CR, LF and comma. A number is an optional sign and the longest
// run of digits and "."; exponents are not numbers (1e3 reads 1, and "e" becomes a command).
// A command reads all its numbers before checking them; if any fails nothing is appended.
// Any other command (relative ones, H, V, S, Q, T, A, any other letter, Unicode letters too)
// is skipped character by character, drawing nothing. A character that can start neither a
// command nor a number is skipped, so the scanner always advances. Returns whether anything
// was appended.
bool emit_svg_path(std::string& buf, std::string_view d, double box_height);

}  // namespace pdf_engine::annotate
