// Passwords of the documents opened in this session, typed into the password dialog: held in
// memory only (never written anywhere) for the page images, saving and flattening of that file.
// Safe to use from any thread.
#pragma once

#include <optional>
#include <string>

namespace commands::passwords {

void remember(const std::string& path, const std::string& password);
void forget(const std::string& path);
std::optional<std::string> of(const std::string& path);

// True when `error_text` says the document needs a password (or the one given is wrong).
bool needs_password(const std::string& error_text);

}  // namespace commands::passwords
