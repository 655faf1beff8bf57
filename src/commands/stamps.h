// The template library: the shipped default templates merged with the user's own, the hidden
// defaults, the palette order and the remembered field values.
//
// State lives only in four JSON files of the per-user data directory (app::data_dir()); every
// call reads what it needs afresh and writes whole files atomically. Each command that changes
// a file runs under the library lock (library_lock.h), so changes made at the same moment by
// threads of the window or by other processes (`vellumark templates import`) are applied one
// after the other and none is lost; readers need no lock, as files are replaced whole. Every function throws
// CommandError whose what() is the user-facing text ("Failed to read user templates: " + the
// system's text, ...).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pdf_engine/model/stamp.h"

namespace commands::stamps {

using pdf_engine::model::StampTemplate;
using FieldValues = std::map<std::string, std::string>;

// --- Commands -----------------------------------------------------------------------------

// Defaults (minus hidden ones, user versions in their place), then the user's other
// templates, then sorted by stamp_order.json when it exists.
std::vector<StampTemplate> get_stamps();
// Replaces the user's first template with the same id in place, else appends.
void save_stamp_template(const StampTemplate& t);
// Hides a default id (once) and removes every user template with the id.
void delete_stamp_template(const std::string& id);
// Removes user_stamps.json, hidden_stamps.json and stamp_order.json; field values stay.
void reset_stamps_to_default();
// Stores the palette order as given (duplicates and unknown ids kept).
void set_stamp_order(const std::vector<std::string>& order);
FieldValues get_field_values();
// Replaces (does not merge) the remembered values; creates the data directory first.
void save_field_values(const FieldValues& values);

// --- Internal operations --------------------------------------------------------------------

// The first existing candidate of the default library, or nullopt: beside the executable
// (bundle resources, then templates/), then templates/ and ../templates/ under the working
// directory.
std::optional<std::filesystem::path> find_bundled_templates();
std::vector<StampTemplate> load_bundled_templates();
std::vector<StampTemplate> load_user_templates();
void save_user_templates(const std::vector<StampTemplate>& templates);
std::vector<std::string> load_hidden_ids();

// File paths in the data directory. user_templates_path creates the directory every time.
std::filesystem::path user_templates_path();
std::filesystem::path hidden_stamps_path();
std::filesystem::path stamp_order_path();
std::filesystem::path field_values_path();

}  // namespace commands::stamps
