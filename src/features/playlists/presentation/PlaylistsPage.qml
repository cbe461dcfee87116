import QtQuick

// The playlist list ("/playlists"). Its content comes with its screen; until then the page area
// stays empty.
Item {
}
