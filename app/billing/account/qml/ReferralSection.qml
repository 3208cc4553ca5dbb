// The account screen's referral card: how the programme works, the request
// to link Telegram while it is missing, the own code and the invite link
// with their copy actions, the two statistics, the promo code entry (unless
// the version policy switches it off) and the reward note.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

ColumnLayout {
    id: section

    required property AccountScreenState screen
    readonly property var view: screen.referral

    spacing: 0

    Label {
        Layout.fillWidth: true
        text: BillingTexts.referral.title
        font.pixelSize: ThemeSizes.typeHeadlineS
        font.weight: Font.Bold
        color: ThemePalette.onSurface
        wrapMode: Text.Wrap
    }
    Label {
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.spaceXs
        text: BillingTexts.referral.intro
        font.pixelSize: ThemeSizes.typeBody
        color: ThemePalette.onSurfaceVariant
        wrapMode: Text.Wrap
    }

    LinkTelegramCard {
        objectName: "referralLinkTelegramCard"
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.spaceL
        visible: !section.view.telegramLinked
        title: BillingTexts.referral.linkTelegramTitle
        text: BillingTexts.referral.linkTelegramText
        buttonLabel: BillingTexts.referral.linkTelegram
        onPressed: section.screen.openSecurity()
    }

    ReferralCodeRow {
        objectName: "profile_referral_code_copy_row"
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.spaceL
        label: BillingTexts.referral.promoCode
        value: section.view.code
        placeholder: BillingTexts.referral.notReady
        copyLabel: BillingTexts.referral.copyPromoCode
        onCopy: section.screen.copyCode()
    }
    AccountInfoRow {
        objectName: "referralConfirmed"
        Layout.fillWidth: true
        icon: "group"
        label: BillingTexts.referral.confirmedReferrals
        value: section.view.progressLabel
        divider: true
        trailingGap: true
    }
    AccountInfoRow {
        objectName: "referralSpend"
        Layout.fillWidth: true
        icon: "wallet"
        label: BillingTexts.referral.referralSpend
        value: section.view.spendText
        divider: true
        trailingGap: true
    }
    InviteLinkRow {
        Layout.fillWidth: true
        label: BillingTexts.referral.inviteLink
        link: section.view.inviteLink
        shortLink: section.view.shortLink
        placeholder: BillingTexts.referral.notReady
        copyLabel: BillingTexts.referral.copyLink
        onCopy: section.screen.copyInvite()
    }

    PromoCodeField {
        objectName: "referralPromoField"
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.spaceL
        visible: section.view.promoShown
        input: section.screen.promoCodeInput
        busy: section.screen.promoBusy
        message: section.screen.promoMessage
        messageIsError: section.screen.promoMessageIsError
        title: BillingTexts.referral.promoTitle
        subtitle: BillingTexts.referral.promoSubtitle
        hint: BillingTexts.referral.promoHint
        applyLabel: BillingTexts.referral.apply
        busyLabel: BillingTexts.referral.applying
        onEdited: text => section.screen.promoCodeInput = text
        onApply: section.screen.applyPromo()
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: ThemeSizes.spaceL
        implicitHeight: rewardText.implicitHeight + 24
        radius: ThemeSizes.radiusL
        color: ThemePalette.surfaceContainerHigh
        Label {
            id: rewardText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: ThemeSizes.spaceL
            text: BillingTexts.referral.rewardNote
            font.pixelSize: ThemeSizes.typeBodyS
            color: ThemePalette.onSurface
            wrapMode: Text.Wrap
        }
    }
}
