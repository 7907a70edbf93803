/*
 * Builds one HEX record at a time in the caller's HexRecordState and writes it when it is full,
 * when an address-only line moves the address, or at the end. startHexRecord lays out the head,
 * emitObjectBytes appends digits and adds to the sum, and finishHexRecord fills in the count and
 * checksum. Finishing does not clear the text, so startHexRecord must run before more bytes are
 * appended.
 */
#include "output/object_file.h"

#include <algorithm>
#include <cstring>

#include "core/numeric.h"
#include "output/text_forms.h"

namespace pellux {

void startHexRecord(HexRecordState& record) {
    record.recordCount = 0;
    record.recordSum = 0;
    // The count digits stay "00" until finishHexRecord knows how many bytes came.
    char start[9] = {':', '0', '0'};
    putHex4(start + 3, lowWord(record.recordAddress));
    start[7] = start[8] = '0';
    std::memcpy(record.hexRecord, start, sizeof start);
    record.hexLength = sizeof start;
}

void finishHexRecord(ObjectFile object) {
    HexRecordState& record = object.record;
    if (record.hexLength == 0) return;
    const std::uint16_t address = lowWord(record.recordAddress);
    const unsigned sum = static_cast<unsigned>(record.recordCount) + (address >> 8) + (address & 0xFF) +
                         static_cast<unsigned>(record.recordSum);
    // Makes all bytes of the record add up to 0 modulo 256. An end record for 0100H sums to 1 + 1
    // = 2, so it gets FE. The last mask turns 100H into 0.
    const unsigned checksum = (0x100 - (sum & 0xFF)) & 0xFF;
    putHex2(record.hexRecord + 1, static_cast<unsigned>(record.recordCount));
    // A record without data is dropped; the end record passes because its sum is 1.
    if (record.recordCount > 0 || record.recordSum > 0) {
        char digits[2];
        object.hexFile.writeLine(
            std::string_view(record.hexRecord, record.hexLength),
            std::string_view(digits, static_cast<std::size_t>(putHex2(digits, checksum) - digits)));
    }
    // Moves on past the data, so a record started next continues at the following address.
    record.recordAddress += static_cast<float>(record.recordCount);
}

void emitObjectBytes(ObjectFile object, const FinishedLine& line) {
    HexRecordState& record = object.record;
    switch (line.mode) {
    case ListingMode::AddressAndBytes:
        // Only the first bytes take their address from the line; after that the open record runs
        // on by its own count.
        if (record.hexLength == 0) {
            record.recordAddress = line.address;
            startHexRecord(record);
        }
        for (std::size_t next = 0; next < line.bytes.size();) {
            // A full record is closed only when another byte comes. Twenty bytes into a fresh
            // record give one of 16 and an open one of 4.
            if (record.recordCount == 16) {
                finishHexRecord(object);
                startHexRecord(record);
            }
            // As many bytes as the record takes, in one append.
            const std::size_t taken =
                std::min(line.bytes.size() - next, static_cast<std::size_t>(16 - record.recordCount));
            char* end = record.hexRecord + record.hexLength;
            for (std::size_t i = next; i < next + taken; ++i) {
                end = putHex2(end, line.bytes[i]);
                record.recordSum += line.bytes[i];
            }
            record.hexLength = static_cast<std::size_t>(end - record.hexRecord);
            record.recordCount += static_cast<int>(taken);
            next += taken;
        }
        break;
    case ListingMode::AddressOnly:
        finishHexRecord(object);
        record.recordAddress = line.nextAddress;
        startHexRecord(record);
        break;
    case ListingMode::SourceOnly:
    case ListingMode::ValueLine: break;
    }
}

void writeEndRecord(ObjectFile object, std::uint16_t startAddress) {
    HexRecordState& record = object.record;
    finishHexRecord(object);
    record.recordAddress = static_cast<float>(startAddress);
    startHexRecord(record);
    // Type 01 marks the end record, and the sum of 1 puts that type into the checksum.
    record.hexRecord[8] = '1';
    record.recordSum = 1;
    finishHexRecord(object);
}

}  // namespace pellux
