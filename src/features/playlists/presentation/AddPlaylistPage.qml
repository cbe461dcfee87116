import QtQuick

// The playlist form ("/playlists/add" for a new playlist, "/playlists/edit/:playlistId" to edit
// one). Its content comes with its screen; until then the page area stays empty.
Item {
    // Empty for a new playlist.
    property string playlistId
}
