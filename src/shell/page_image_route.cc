/*
 * Connects two addresses of the page to the render service. An image request is parsed on the
 * calling thread, drawn by a work function submitted to the service, and answered by a deliver
 * function that posts back to the main thread. A withdraw request names the tickets of earlier
 * image requests and is answered at once, without queued work. Both handlers keep only a reference
 * to the service.
 */
#include "shell/page_image_route.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/page_address.h"
#include "commands/pages.h"
#include "shell/main_thread.h"

namespace shell {

SchemeHandler page_image_route(commands::RenderService& service) {
  return [&service](const std::string&, SchemeResponse response) {
    commands::PageImageAddress address;
    try {
      // A malformed address is answered before anything is queued, while the response is still a
      // plain local object.
      address = commands::parse_page_image_query(commands::query_of(response.uri()));
    } catch (const std::exception& e) {
      response.finish(400, "Bad Request", "text/plain; charset=utf-8", e.what());
      return;
    }
    // Taken out before address is moved into the work lambda; the deliver lambda needs the format
    // for the MIME type and has no address of its own.
    const auto format = address.format;
    const auto lane = address.thumbnail ? commands::RenderLane::Thumbnail : commands::RenderLane::PageView;
    // The response is finished on the main thread, which owns it.
    auto owned = std::make_shared<SchemeResponse>(std::move(response));
    const uint64_t ticket = address.ticket;
    service.submit(
        lane,
        [address = std::move(address)](commands::Context& context) -> commands::Reply {
          // An exception becomes a failed Reply, so its text travels to the deliver function and
          // ends as a 500 instead of escaping into the service.
          try {
            return {true, commands::pages::page_file(*context.pages, address.path,
                                                     address.page_index, address.scale,
                                                     address.format,
                                                     {.hide_own_stamps = address.hide_own_stamps})};
          } catch (const std::exception& e) {
            return {false, e.what()};
          }
        },
        [owned, format](commands::Reply result) mutable {
          // Moving the pointer leaves no reference in this lambda, so the posted function carries
          // the response to the main thread.
          post_to_main([response = std::move(owned), format, result = std::move(result)]() mutable {
            if (result.ok) {
              response->finish(200, "OK", std::string(pdf_engine::render::mime_type(format)),
                               std::move(result.text));
            } else if (result.text == commands::kWithdrawnText) {
              // A withdrawal is an ordinary failed reply, told apart only by its text being equal
              // to kWithdrawnText; other failure texts fall through to 500.
              response->finish(410, "Gone", "text/plain; charset=utf-8", std::move(result.text));
            } else {
              response->finish(500, "Internal Server Error", "text/plain; charset=utf-8",
                               std::move(result.text));
            }
          });
        },
        ticket);
  };
}

SchemeHandler withdraw_thumbnails_route(commands::RenderService& service) {
  return [&service](const std::string&, SchemeResponse response) {
    std::vector<uint64_t> tickets;
    try {
      tickets = commands::parse_withdraw_query(commands::query_of(response.uri()));
    } catch (const std::exception& e) {
      response.finish(400, "Bad Request", "text/plain; charset=utf-8", e.what());
      return;
    }
    // Withdraw first, then read, so the counts are taken after these tickets were handed over.
    service.withdraw(tickets);
    const commands::ThumbnailCounts counts = service.thumbnail_counts();
    response.finish(200, "OK", "application/json",
                    nlohmann::json{{"drawn", counts.drawn},
                                   {"withdrawnWaiting", counts.withdrawn_waiting},
                                   {"withdrawnWhileDrawn", counts.withdrawn_while_drawn}}
                        .dump());
  };
}

}  // namespace shell
