// Built-in application settings. Nothing here is read from a file at run time; the values
// below are the product's identity and the addresses the interface talks to.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/product.h"

namespace app {

inline constexpr const char* kProductName = "Vellumark";
inline constexpr const char* kVersion = VM_PRODUCT_VERSION;
// Reverse-DNS application identifier; names the per-user data directory.
inline constexpr const char* kAppIdentifier = "app.vellumark.desktop";
inline constexpr const char* kWindowLabel = "main";
inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;
// The smallest the page inside the window can be made: the header, the page toolbar and the
// side panels with a page between them still fit.
inline constexpr int kWindowMinWidth = 640;
inline constexpr int kWindowMinHeight = 480;

inline constexpr const char* kProductTagline = "Stamp, approve and file your invoices";
inline constexpr const char* kProductSiteUrl = VM_PRODUCT_SITE_URL;
inline constexpr const char* kUpdateCheckUrl = VM_PRODUCT_SITE_URL "/latest.json";
inline constexpr const char* kDownloadPageUrl = VM_PRODUCT_SITE_URL "/download";
inline constexpr const char* kFeedbackEndpoint = VM_PRODUCT_SITE_URL "/api/feedback";
inline constexpr const char* kCopyright = "Copyright \u00a9 2026 Vellumark";

// Environment variable that moves the per-user data directory elsewhere (tests point it at a
// temporary directory). When unset, the directory is $XDG_DATA_HOME (else ~/.local/share)
// joined with kAppIdentifier.
inline constexpr const char* kDataDirEnv = "VELLUMARK_DATA_DIR";

// The per-user data directory, or nullopt with `error` set when it cannot be resolved
// (no HOME and no XDG_DATA_HOME). Does not create the directory.
std::optional<std::filesystem::path> data_dir(std::string* error = nullptr);

// Path of the running executable, or nullopt when it cannot be determined.
std::optional<std::filesystem::path> executable_path();

}  // namespace app
