import QtQuick

// The player page ("/player"); what it plays is handed over through the player session. Its
// content comes with its screen; until then the page area stays empty.
Item {
}
