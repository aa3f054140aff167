#include "corvane/core/DetailTarget.h"

namespace corvane {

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
