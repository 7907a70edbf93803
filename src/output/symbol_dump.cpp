#include "output/symbol_dump.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "output/listing.h"
#include "output/text_forms.h"

namespace pellux {

namespace {

// The rows 1 to n of the table, sorted by name with the dump's Shell sort.
struct SortedRows {
    std::vector<std::string> names;
    std::vector<float> values;
};

SortedRows sortByName(const SymbolTable& table) {
    const int n = table.symbolCount;
    const auto rows = static_cast<std::size_t>(n) + 1;
    SortedRows sorted{{table.symbolNames.begin(), table.symbolNames.begin() + static_cast<std::ptrdiff_t>(rows)},
                      {table.symbolValues.begin(), table.symbolValues.begin() + static_cast<std::ptrdiff_t>(rows)}};
    auto& names = sorted.names;
    auto& values = sorted.values;
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i <= n - 1; ++i) {
            for (int j = i - gap + 1; j >= 1; j -= gap) {
                const auto low = static_cast<std::size_t>(j);
                const auto high = static_cast<std::size_t>(j + gap);
                if (names[low].compare(names[high]) <= 0) break;
                std::swap(names[low], names[high]);
                std::swap(values[low], values[high]);
            }
        }
    }
    return sorted;
}

}  // namespace

void dumpSymbolTable(Listing& listingPages, const SymbolTable& table, int lineWidth) {
    TextFile& listing = listingPages.file();

    listing.writeLineEnd();
    listingPages.countListingLine();
    listing.writeText("SYMBOL  TABLE  DUMP:");
    listing.writeLineEnd();
    listingPages.countListingLine();
    listing.writeLineEnd();
    listingPages.countListingLine();

    const SortedRows sorted = sortByName(table);
    const int n = table.symbolCount;
    const int columns = lineWidth / 15;
    const int rows = (columns + n - 1) / columns;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const int k = (c - 1) * rows + r;
            if (k > n) break;
            const auto row = static_cast<std::size_t>(k);
            std::string entry = sorted.names[row].substr(0, 6);
            entry.resize(6, ' ');
            entry += ' ';
            entry += hex4(sorted.values[row]);
            entry += "    ";
            listing.writeText(entry);
        }
        listing.writeLineEnd();
        listingPages.countListingLine();
    }
    listing.writeLineEnd();
    listingPages.countListingLine();
}

}  // namespace pellux
