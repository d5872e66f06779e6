/*
 * Builds a complete zip archive in memory from stored entries, using the CRC-32 that zip requires
 * and little-endian field writers. makeZip walks the entries once. For each entry it appends a
 * local header, the name and the raw bytes to the body, and writes the matching central record,
 * which points back at the body offset taken before that header. The end record follows the body
 * and central records. It gives the entry count, the central records' size, and the body length as
 * the offset where those records start.
 */
#include "tests/support/ZipFixtures.h"

#include <array>
#include <cstdint>

namespace test {

namespace {

// Table-driven reflected CRC-32: the table is built once on first use, the register starts as all
// ones and is inverted at the end.
std::uint32_t crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Writes the low 16 bits, least significant byte first: 0x1234 appends 0x34 then 0x12; any higher
// bits are dropped.
void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

std::string makeZip(const std::vector<ZipFixtureEntry>& entries) {
    std::string body;
    std::string central;
    for (const auto& entry : entries) {
        // Taken before the header is written, so the central record points at this entry's header.
        const auto offset = static_cast<std::uint32_t>(body.size());
        const std::uint32_t crc = crc32(entry.bytes);
        const auto size = static_cast<std::uint32_t>(entry.bytes.size());
        const auto nameLength = static_cast<std::uint32_t>(entry.name.size());

        put32(body, 0x04034b50);
        put16(body, 10);  // version needed
        put16(body, 0);   // flags
        put16(body, 0);   // stored
        put16(body, 0);   // time
        put16(body, 0x21);  // date
        put32(body, crc);
        put32(body, size);
        put32(body, size);
        put16(body, nameLength);
        put16(body, 0);
        body += entry.name;
        body += entry.bytes;

        // A link takes the link mode even when its name ends in a slash; otherwise a trailing
        // slash marks a folder and anything else is a plain file. The mode goes into the high 16
        // bits of the external attributes.
        const std::uint32_t mode = entry.symlink ? 0120777u : (entry.name.ends_with("/") ? 040755u : 0100644u);
        put32(central, 0x02014b50);
        put16(central, (3u << 8) | 30);  // made by Unix
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, nameLength);
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, mode << 16);
        put32(central, offset);
        central += entry.name;
    }
    std::string out = body + central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, static_cast<std::uint32_t>(body.size()));
    put16(out, 0);
    return out;
}

}  // namespace test
