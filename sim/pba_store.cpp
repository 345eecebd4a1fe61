#include "pba_store.h"

#include <algorithm>

namespace halvard::sim {

Reason PbaStore::Format() {
    fingers_.fill(std::nullopt);
    passwords_.fill(std::nullopt);
    return Reason::None;
}

Reason PbaStore::StoreFinger(std::span<const uint8_t, kTemplateBytes> tmpl, uint8_t& id) {
    for (int i = 0; i < kFingerCapacity; ++i) {
        auto& slot = fingers_[static_cast<size_t>(i)];
        if (slot) continue;
        slot.emplace();
        std::copy(tmpl.begin(), tmpl.end(), slot->tmpl.begin());
        id = static_cast<uint8_t>(i);
        return Reason::None;
    }
    return Reason::PbaStoreFull;
}

Reason PbaStore::UpdateFinger(uint8_t id, std::span<const uint8_t, kTemplateBytes> tmpl) {
    if (id >= kFingerCapacity || !fingers_[id]) return Reason::PbaNotFound;
    std::copy(tmpl.begin(), tmpl.end(), fingers_[id]->tmpl.begin());
    return Reason::None;
}

Reason PbaStore::ReadFinger(uint8_t id, std::span<uint8_t, kRecordBytes> record, uint8_t& switchState) const {
    if (id >= kFingerCapacity || !fingers_[id]) return Reason::PbaNotFound;
    std::fill(record.begin(), record.end(), uint8_t{0});
    record[0] = id;
    record[1] = fingers_[id]->switchedOn ? 1 : 0;
    record[2] = static_cast<uint8_t>(kTemplateBytes & 0xFF);
    record[3] = static_cast<uint8_t>(kTemplateBytes >> 8);
    std::copy(fingers_[id]->tmpl.begin(), fingers_[id]->tmpl.end(), record.begin() + kRecordHeaderBytes);
    switchState = record[1];
    return Reason::None;
}

Reason PbaStore::DeleteFinger(uint8_t id) {
    if (id >= kFingerCapacity || !fingers_[id]) return Reason::PbaNotFound;
    fingers_[id].reset();
    return Reason::None;
}

uint8_t PbaStore::FingerCount() const {
    return static_cast<uint8_t>(std::count_if(fingers_.begin(), fingers_.end(), [](const auto& f) { return f.has_value(); }));
}

void PbaStore::ListFingers(std::span<uint8_t, 64> list) const {
    size_t n = 0;
    for (int i = 0; i < kFingerCapacity && n < list.size(); ++i)
        if (fingers_[static_cast<size_t>(i)]) list[n++] = static_cast<uint8_t>(i);
}

Reason PbaStore::SetTemplateSwitch(uint8_t id, bool on) {
    if (id >= kFingerCapacity || !fingers_[id]) return Reason::PbaNotFound;
    fingers_[id]->switchedOn = on;
    return Reason::None;
}

uint8_t PbaStore::DisabledTemplateCount() const {
    return static_cast<uint8_t>(std::count_if(fingers_.begin(), fingers_.end(), [](const auto& f) { return f && !f->switchedOn; }));
}

Reason PbaStore::StorePassword(std::span<const uint8_t, kPasswordBytes> password, uint8_t& id) {
    for (int i = 0; i < kPasswordCapacity; ++i) {
        auto& slot = passwords_[static_cast<size_t>(i)];
        if (slot) continue;
        slot.emplace();
        std::copy(password.begin(), password.end(), slot->begin());
        id = static_cast<uint8_t>(i);
        return Reason::None;
    }
    return Reason::PbaStoreFull;
}

Reason PbaStore::UpdatePassword(uint8_t id, std::span<const uint8_t, kPasswordBytes> password) {
    if (id >= kPasswordCapacity || !passwords_[id]) return Reason::PbaNotFound;
    std::copy(password.begin(), password.end(), passwords_[id]->begin());
    return Reason::None;
}

Reason PbaStore::GetPassword(uint8_t id, std::span<uint8_t, kPasswordBytes> password) const {
    if (id >= kPasswordCapacity || !passwords_[id]) return Reason::PbaNotFound;
    std::copy(passwords_[id]->begin(), passwords_[id]->end(), password.begin());
    return Reason::None;
}

Reason PbaStore::DeletePassword(uint8_t id) {
    if (id >= kPasswordCapacity || !passwords_[id]) return Reason::PbaNotFound;
    passwords_[id].reset();
    return Reason::None;
}

uint8_t PbaStore::PasswordCount() const {
    return static_cast<uint8_t>(std::count_if(passwords_.begin(), passwords_.end(), [](const auto& p) { return p.has_value(); }));
}

void PbaStore::ListPasswords(std::span<uint8_t, 10> list) const {
    size_t n = 0;
    for (int i = 0; i < kPasswordCapacity && n < list.size(); ++i)
        if (passwords_[static_cast<size_t>(i)]) list[n++] = static_cast<uint8_t>(i);
}

}  // namespace halvard::sim
