/*
 * Compares detail targets apart from their tab, and names the panel tabs.
 */
#include "corvane/core/DetailTarget.h"

namespace corvane {

bool isOtherTabOf(const DetailTarget& asked, const DetailTarget& shown) {
    // The copy levels tab and range, so any other differing field gives false.
    DetailTarget aside = asked;
    aside.tab = shown.tab;
    aside.range = shown.range;
    return asked.tab != shown.tab && aside == shown;
}

std::string_view rawValue(PanelTab tab) {
    switch (tab) {
        case PanelTab::servers:
            return "Servers";
        case PanelTab::costs:
            return "Costs";
    }
    return "Servers";
}

}  // namespace corvane
