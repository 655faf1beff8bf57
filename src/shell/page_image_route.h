// Page images served to the page by address (commands/page_address.h), drawn on the render
// service's thread: the page's <img> receives the image file's bytes, with no Base64 text
// through the script bridge. Page requests take the page's turn (the page view's newest wins), thumbnails
// the thumbnails' turn, as get_page and get_thumbnail do.
#pragma once

#include "commands/render_service.h"
#include "shell/scheme_response.h"

namespace shell {

// Answers 200 with the image, 400 for a malformed address, 410 for a thumbnail withdrawn
// before it was drawn, 500 with the error text when the page cannot be drawn (also when a
// newer page request took its place). `service` must outlive the window.
SchemeHandler page_image_route(commands::RenderService& service);

// Withdraws thumbnails by ticket (commands/page_address.h) and answers 200 with what became of
// the service's thumbnail requests so far, as JSON: {"drawn", "withdrawnWaiting",
// "withdrawnWhileDrawn"}; 400 for a malformed list.
SchemeHandler withdraw_thumbnails_route(commands::RenderService& service);

}  // namespace shell
