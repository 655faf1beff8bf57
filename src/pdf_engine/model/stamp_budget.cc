/*
 * Keeps a stack of open containers, giving each a role derived from its parent's role and, inside
 * objects, the parent's last key, and counts entries against the limits. Events must arrive in
 * text order, because key() decides what the next open() means. Containers of no interest still
 * get a frame, so that close() pops the matching one.
 */
#include "pdf_engine/model/stamp_budget.h"

#include <algorithm>
#include <utility>

#include "pdf_engine/model/limits.h"

namespace pdf_engine::model {

StampBudget::StampBudget(std::vector<std::string> list_keys) : list_keys_(std::move(list_keys)) {}

void StampBudget::item() {
  if (frames_.empty()) return;
  switch (frames_.back().role) {
    case Role::Stamps:
      // The count rises before the test, so kMaxStampsPerSave entries pass and the next one
      // throws. Entries that are not objects count as well.
      if (++stamps_ > kMaxStampsPerSave) {
        throw TooMuchToStamp("more than " + std::to_string(kMaxStampsPerSave) + " stamps; at most " +
                             std::to_string(kMaxStampsPerSave) + " can be placed at once");
      }
      break;
    case Role::Elements:
      if (++elements_ > kMaxElementsPerSave) {
        throw TooMuchToStamp("the stamps have more than " + std::to_string(kMaxElementsPerSave) +
                             " elements together");
      }
      break;
    default: break;
  }
}

void StampBudget::open(bool is_array) {
  Role role = Role::Other;
  if (frames_.empty()) {
    if (list_keys_.empty()) {
      role = is_array ? Role::Stamps : Role::Other;
    } else {
      role = is_array ? Role::Other : Role::Arguments;
    }
  } else {
    const Frame& parent = frames_.back();
    switch (parent.role) {
      case Role::Arguments:
        if (is_array && std::find(list_keys_.begin(), list_keys_.end(), parent.key) != list_keys_.end()) {
          role = Role::Stamps;
        }
        break;
      case Role::Stamps:
        if (!is_array) role = Role::Stamp;
        break;
      case Role::Stamp:
        if (is_array && parent.key == "elements") role = Role::Elements;
        if (!is_array && parent.key == "fields") role = Role::Fields;
        break;
      default: break;
    }
    // Counts the new container as an entry of its parent, which stays the innermost frame until
    // the push below.
    item();
  }
  frames_.push_back({role, {}, 0});
}

void StampBudget::close() {
  if (!frames_.empty()) frames_.pop_back();
}

void StampBudget::key(const std::string& k) {
  if (frames_.empty()) return;
  Frame& f = frames_.back();
  f.key = k;
  // A repeated key counts again. stamps_ already includes the stamp being read, so the message
  // numbers stamps from 1.
  if (f.role == Role::Fields && ++f.keys > kMaxFieldsPerStamp) {
    throw TooMuchToStamp("stamp " + std::to_string(stamps_) + " has more than " +
                         std::to_string(kMaxFieldsPerStamp) + " fields; at most " +
                         std::to_string(kMaxFieldsPerStamp) + " are allowed");
  }
}

void StampBudget::value() { item(); }

}  // namespace pdf_engine::model
