import QtQuick

// The page area of a location whose page is not part of the application yet.
Item {
}
