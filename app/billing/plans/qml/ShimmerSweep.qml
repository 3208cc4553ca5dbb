// The light band that runs beneath the content of the plans sheet's header
// and of each plan card's button: it fills the element it decorates and is
// clipped to its rounded shape.
import QtQuick
import Tavin.Ui

SweepBand {
    anchors.fill: parent
    period: 2000
    peakOpacity: 0.22
}
