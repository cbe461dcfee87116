#pragma once

namespace solvanta {

// How the live TV page shares its width. At usual window sizes the sidebar is 270 and the channel
// column 390 wide, and the preview takes the rest. When that rest would be too small to show the
// picture, the channel column gives up width down to a floor; and when the preview is still too
// narrow for the "LIVE" badge, the channel's name and the full-screen button on one line, the name
// goes on a line of its own below them.
struct LiveTvLayout {
    static constexpr int sidebarWidth = 270;
    static constexpr int channelColumnWidth = 390;
    static constexpr int narrowestChannelColumn = 330;
    static constexpr int dividerWidth = 1;
    // The preview width the channel column gives room for.
    static constexpr int wantedPreviewWidth = 340;
    // Below it the preview's title row is stacked.
    static constexpr int oneLineTitleWidth = 440;

    int channelColumn = channelColumnWidth;
    int preview = 0;
    bool stackedTitle = false;

    static LiveTvLayout forPageWidth(int pageWidth);

    bool operator==(const LiveTvLayout&) const = default;
};

} // namespace solvanta
