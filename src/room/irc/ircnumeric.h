#pragma once

// The numeric replies of IRC servers that the session reads (RFC 1459, RFC 2812 and what the
// common servers added), named as the RFCs name them.
namespace IrcNumeric {
enum : int {
    RplWelcome = 1,
    RplIsupport = 5,

    RplWhoisUser = 311,
    RplChannelModeIs = 324,
    RplNoTopic = 331,
    RplTopic = 332,
    RplNamReply = 353,
    RplEndOfNames = 366,
    RplEndOfMotd = 376,

    ErrNoSuchNick = 401,
    ErrNoSuchChannel = 403,
    ErrCannotSendToChan = 404,
    ErrTooManyChannels = 405,
    ErrUnknownCommand = 421,
    ErrNoMotd = 422,
    ErrErroneousNickname = 432,
    ErrNicknameInUse = 433,
    ErrNickCollision = 436,
    ErrUnavailResource = 437,
    ErrPasswdMismatch = 464,
    ErrYoureBannedCreep = 465,
    ErrChannelIsFull = 471,
    ErrInviteOnlyChan = 473,
    ErrBannedFromChan = 474,
    ErrBadChannelKey = 475,
    ErrBadChanMask = 476,
    ErrNeedReggedNick = 477,
    ErrBadChanName = 479,
    ErrChanOpPrivsNeeded = 482,
    ErrNoNonReg = 486,       // the target takes private messages from logged-in users only
    ErrSecureOnlyChan = 489, // also "voice needed" on some servers
    ErrNoCtcp = 492,         // the channel refuses CTCP
    ErrCantSendToUser = 531,

    // Caller-ID (user mode +g)
    ErrTargUmodeG = 716, // the target refuses our private messages
    RplTargNotify = 717, // ... and has been told that we tried
    RplUmodeGMsg = 718,  // someone tried to message us while we have +g

    // SASL
    RplLoggedIn = 900,
    RplLoggedOut = 901,
    ErrNickLocked = 902,
    RplSaslSuccess = 903,
    ErrSaslFail = 904,
    ErrSaslTooLong = 905,
    ErrSaslAborted = 906,
    ErrSaslAlready = 907,
    RplSaslMechs = 908,
};

// Numerics from 400 to 599 report errors.
constexpr bool isError(int numeric)
{
    return numeric >= 400 && numeric < 600;
}
}
