// Does a PDF carry digital signatures? Looks only at the interactive form dictionary.
#pragma once

#include <filesystem>

namespace pdf_engine::signature {

// Never fails: a file that cannot be read or parsed answers false.
bool has_digital_signatures(const std::filesystem::path& path);

}  // namespace pdf_engine::signature
