// The contract between the page and the core as data, rendered as a TypeScript module at build
// time (the `vm_contract` program writes it): the product's identity and addresses, the
// records with their keys (pdf_engine/model/schema.h plus the reply records below), and every
// row of the command table with its argument keys, their kinds, where it runs and what it
// replies. The interface calls commands only through this module; its test double checks every
// call against the same data.
#pragma once

#include <span>
#include <string>

#include "pdf_engine/model/schema.h"

namespace commands::contract {

// Records that only replies carry (save_document's result, the automation status,
// stamp_batch's outcome).
std::span<const pdf_engine::model::schema::Record> reply_records();

// The whole TypeScript module.
std::string typescript();

}  // namespace commands::contract
