// The sensor's pre-boot authentication store: finger records with their
// templates and on/off switches, passwords, the overall on/off state and the
// solution type. Plain data; the simulator serialises access.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "result_codes.h"

namespace halvard::sim {

class PbaStore {
public:
    static constexpr int kFingerCapacity = 16;   // finger ids 0..15
    static constexpr int kPasswordCapacity = 10; // password ids 0..9
    static constexpr int kTemplateBytes = 500;
    static constexpr int kRecordBytes = 512;
    static constexpr int kPasswordBytes = 32;
    static constexpr int kRecordHeaderBytes = 12;

    // Every call returns Reason::None on success.
    Reason Format();
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }
    void SetSolutionType(int32_t type) { solutionType_ = type; }
    int32_t SolutionType() const { return solutionType_; }

    Reason StoreFinger(std::span<const uint8_t, kTemplateBytes> tmpl, uint8_t& id);
    Reason UpdateFinger(uint8_t id, std::span<const uint8_t, kTemplateBytes> tmpl);
    // Record layout: id, switch (1 on), template length (16-bit LE), 8 zero
    // bytes, then the 500-byte template.
    Reason ReadFinger(uint8_t id, std::span<uint8_t, kRecordBytes> record, uint8_t& switchState) const;
    Reason DeleteFinger(uint8_t id);
    uint8_t FingerCount() const;
    void ListFingers(std::span<uint8_t, 64> list) const;  // ids in order, rest untouched
    Reason SetTemplateSwitch(uint8_t id, bool on);
    uint8_t DisabledTemplateCount() const;
    // Templates of the switched-on records, for a finger logon.
    template <typename Fn> void ForEachEnabledTemplate(Fn&& fn) const {
        for (int i = 0; i < kFingerCapacity; ++i)
            if (fingers_[static_cast<size_t>(i)] && fingers_[static_cast<size_t>(i)]->switchedOn)
                fn(static_cast<uint8_t>(i), std::span<const uint8_t, kTemplateBytes>(fingers_[static_cast<size_t>(i)]->tmpl));
    }

    Reason StorePassword(std::span<const uint8_t, kPasswordBytes> password, uint8_t& id);
    Reason UpdatePassword(uint8_t id, std::span<const uint8_t, kPasswordBytes> password);
    Reason GetPassword(uint8_t id, std::span<uint8_t, kPasswordBytes> password) const;
    Reason DeletePassword(uint8_t id);
    uint8_t PasswordCount() const;
    void ListPasswords(std::span<uint8_t, 10> list) const;

private:
    struct FingerRecord {
        std::array<uint8_t, kTemplateBytes> tmpl{};
        bool switchedOn = true;
    };
    std::array<std::optional<FingerRecord>, kFingerCapacity> fingers_{};
    std::array<std::optional<std::array<uint8_t, kPasswordBytes>>, kPasswordCapacity> passwords_{};
    bool enabled_ = false;
    int32_t solutionType_ = 1;
};

}  // namespace halvard::sim
