// A Label that shows its text as typed. Qt's default (AutoText) styles a text
// that looks like markup ("if a<b and c>d" loses "b and c"), so every text
// that comes from outside (a server, a peer, the user) is shown with this.
import QtQuick
import QtQuick.Controls
import Tavin.Ui

Label {
    textFormat: Text.PlainText
    // Arabic reads right to left whatever its first letter (text_direction.h).
    Component.onCompleted: TextDirection.follow(this)
}
