// The referral card's invite link row: the shortened link with a copy
// button while enabled, else the placeholder; no divider.
import QtQuick
import Tavin.Billing

ReferralCodeRow {
    property string link
    property string shortLink

    objectName: "profile_referral_link_copy_row"
    glyph: "link"
    value: shortLink
    active: link.trim() !== ""
    divider: false
    copyIconName: "profile_referral_copy_icon"
}
