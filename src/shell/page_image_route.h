// Page images served to the page by address (commands/page_address.h), drawn on the render
// service's thread: the page's <img> receives the image file's bytes, with no Base64 text
// through the script bridge. Page requests take the page's turn (the newest wins), thumbnails
// the thumbnails' turn, as get_page and get_thumbnail do.
#pragma once

#include "commands/render_service.h"
#include "shell/scheme_response.h"

namespace shell {

// Answers 200 with the image, 400 for a malformed address, 500 with the error text when the
// page cannot be drawn (also when a newer page request took its place). `service` must
// outlive the window.
SchemeHandler page_image_route(commands::RenderService& service);

}  // namespace shell
