/*
 * Splits a page width, the channel column yielding before the preview: at 900, 629 remain beside
 * the sidebar, so the column takes 330 and the preview 299, stacked.
 */
#include "features/live_tv/presentation/live_tv_layout.h"

#include <algorithm>

namespace solvanta {

LiveTvLayout LiveTvLayout::forPageWidth(int pageWidth) {
    LiveTvLayout layout;
    const int besideSidebar = std::max(0, pageWidth - sidebarWidth - dividerWidth);
    layout.channelColumn =
        std::clamp(besideSidebar - wantedPreviewWidth, narrowestChannelColumn, channelColumnWidth);
    layout.preview = std::max(0, besideSidebar - layout.channelColumn);
    layout.stackedTitle = layout.preview < oneLineTitleWidth;
    return layout;
}

} // namespace solvanta
