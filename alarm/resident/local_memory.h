// Far memory that only this program sees: module headers of a program that
// shares them with nobody, and a stand-in in tests. Bytes never written read
// as 0.
#pragma once

#include <map>

#include "alarm/resident/far_address.h"

namespace pingal::resident {

class LocalFarBytes : public FarBytes {
public:
    uint8_t read(FarAddress at) const override
    {
        auto it = bytes_.find(at.key());
        return it == bytes_.end() ? 0 : it->second;
    }
    void write(FarAddress at, uint8_t value) override { bytes_[at.key()] = value; }

private:
    std::map<uint32_t, uint8_t> bytes_;
};

} // namespace pingal::resident
