#pragma once
// Intel HEX records: data records of up to 16 bytes in statement order, and
// an end record that carries the start address.
#include <cstddef>
#include <cstdint>

#include "core/finished_line.h"
#include "files/text_files.h"

namespace pellux {

struct HexRecordState {
    // The record's text so far (":", count, address, type, data digits),
    // hexLength characters of it; 0 while no record is open.
    static constexpr std::size_t kMaxText = 9 + 2 * 16;
    char hexRecord[kMaxText] = {};
    std::size_t hexLength = 0;
    float recordAddress = 0.0f;
    int recordCount = 0;
    int recordSum = 0;
};

// The HEX file being written and the record under construction.
struct ObjectFile {
    TextFile& hexFile;
    HexRecordState& record;
};

// Takes the bytes of a listed line of pass 2.
void emitObjectBytes(ObjectFile object, const FinishedLine& line);
void startHexRecord(HexRecordState& record);
void finishHexRecord(ObjectFile object);
void writeEndRecord(ObjectFile object, std::uint16_t startAddress);

}  // namespace pellux
