import QtQuick

// The settings page ("/settings"). Its content comes with its screen; until then the page area
// stays empty.
Item {
}
