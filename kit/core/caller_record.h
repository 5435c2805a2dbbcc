// caller_record — the one record of everything the door knows about its caller, the line,
// the BBS and its own session. Plain data with no behaviour; every kit routine reads and
// writes its fields directly. Text is 8-bit (code page 437), numbers are 16/32-bit signed.
#pragma once

#include <cstdint>
#include <string>

namespace hw {

/// A 16-bit flag: true is -1 and false 0, except the fields noted to hold 1.
using Flag = int16_t;

/// The drop-file format in use; 0 is local test mode (nothing read, nothing written back).
enum class DropFileKind : int16_t {
    None = 0,
    PcboardSys = 1,
    UsersSys = 2,
    DoorSys = 3,
    CallinfoBbs = 4,
    Unused5 = 5,
    DorinfoDef = 6,
    SfdoorsDat = 7,
    UserinfoDat = 8,
    GtuserBbs = 9,
    TribbsSys = 10,
    Door32Sys = 11,
    ChainTxt = 12,
    BbsdevDrp = 13,
};

/// The two PCBoard kinds (PCBOARD.SYS, USERS.SYS), which alone carry the exit flags.
constexpr bool IsPcboardKind(int16_t kind) {
    return kind == static_cast<int16_t>(DropFileKind::PcboardSys) ||
           kind == static_cast<int16_t>(DropFileKind::UsersSys);
}

struct CallerRecord {
    // Caller identity and account
    std::string userName;
    std::string firstName;
    std::string lastName;
    std::string aliasName;
    std::string city;
    std::string homePhone;
    std::string dataPhone;
    std::string password;
    std::string birthDate;
    int32_t securityLevel{0};
    int16_t timesOn{0};
    std::string lastCallDate;
    std::string lastCallTimeText;
    std::string lastScanDate;
    std::string expirationDate;
    int16_t userRecordNumber{0};
    int16_t pageLength{0};
    std::string expertModeText;
    std::string defaultProtocol;
    std::string conferencesText;
    std::string conferenceText;
    std::string userComment;
    int16_t defaultColor{0};
    int16_t timeCreditMinutes{0};
    int32_t uploadCount{0};
    int32_t downloadCount{0};
    int32_t uploadKTotal{0};
    int32_t downloadKTotal{0};
    int32_t dailyDownloadK{0};
    int32_t maxDailyDownloadK{0};
    int32_t filesDownloadedToday{0};
    int32_t maxDailyFiles{0};
    int32_t bytesDownloadedToday{0};
    int32_t allowedBytes{0};
    int16_t doorsOpened{0};
    int32_t messagesLeft{0};
    int16_t minutesUsedToday{0};
    int16_t timeAllowed{0};

    // Time accounting (whole minutes; a minute of day is below 1440)
    int16_t minutesLeft{0};
    std::string logonTimeText;
    int16_t logonMinute{0};
    std::string logonTimeLine;
    int32_t logonSeconds{0};
    std::string secondsLeftText;
    std::string eventTimeText;
    int16_t doorStartMinute{0};
    int16_t currentMinute{0};
    int16_t minutesInDoor{0};
    int16_t minutesUsed{0};
    int16_t minutesRemaining{0};
    int16_t sysopTimeAdjust{0};
    int32_t lastKeyTime{0};
    int16_t inactivitySeconds{0};

    // Line and session (flags marked "1" hold 1 for true, the rest -1)
    int16_t comPort{0};
    std::string comPortText;
    std::string baudText;
    std::string connectRateLine;
    std::string lockedRateText;
    std::string dorinfoRateText;
    int16_t dataBits{0};
    std::string connectTypeText;
    int16_t commType{0};      // DOOR32.SYS: 0 local, 1 serial, 2 telnet, as the host wrote it
    int32_t commHandle{-1};   // DOOR32.SYS: the descriptor the host says the caller is on
    Flag errorCorrected{0};
    int16_t nodeNumber{0};
    Flag localMode{0};  // holds 1 for true
    Flag carrierLost{0};  // holds 1 for true
    Flag endOnCarrierLoss{0};  // holds 1 for true
    Flag hangUpAfterExit{0};  // holds 1 for true
    Flag useFossil{0};  // holds 1 for true
    int16_t irqNumber{0};
    int16_t fossilReply{0};
    std::string commandLine;

    // Display, sysop switches and graphics
    Flag localDisplay{0};
    Flag printerOn{0};
    Flag pageBell{0};
    Flag callerAlarm{0};
    // Two ANSI flags, easy to confuse. ansiMode is what the BBS says of the caller (the drop
    // file's graphics word): it decides colour in the text writer. ansiTerminal is what the
    // terminal itself showed: cursor positioning, the screen clear and ANSI display files
    // need it. Only DetectGraphics sets ansiTerminal, or start-up from the graphics word when
    // the door starts with StartOptions{.graphicsFromDropFile = true}.
    Flag ansiMode{0};
    Flag ansiTerminal{0};
    std::string graphicsText;
    std::string colorFlagText;
    std::string ansiSupportedText;
    std::string recordLockingText;
    std::string sysopNextFlag;
    std::string nodeChatFlag;
    std::string languageText;

    // Door program and BBS
    std::string doorTitle;
    std::string doorVersion;
    std::string doorShortName;
    std::string bbsName;
    std::string dropBbsName;
    std::string sysopFirstName;
    std::string sysopLastName;
    std::string sysopName;
    std::string dropSysopName;
    std::string dropSysopFirst;
    std::string dropSysopLast;
    std::string mainDirPath;
    std::string genDirPath;

    // Drop-file bookkeeping
    std::string dropFilePath;
    std::string savedDropPath;
    int16_t dropFileKind{0};
    std::string pcbDatPath;
    std::string usersFilePath;
    std::string callerLogPath;
    int16_t usersSysVersion{0};

    // Values carried from a drop file to its write-back and used by nothing else
    std::string extraText1;
    std::string extraText2;
    std::string extraText3;
    std::string extraText4;
    std::string extraText5;
    std::string extraText6;
    std::string extraText7;
    std::string extraText8;
    std::string extraText9;
    std::string extraText10;
    std::string extraText11;
    std::string extraText12;
    std::string extraText13;
    std::string extraText14;
    std::string extraText15;
    std::string extraText16;
    std::string extraText17;
    std::string extraText18;
    std::string extraText19;
    std::string extraText20;
    int16_t extraNumber1{0};
    int16_t extraNumber2{0};
    int16_t extraNumber3{0};
    int32_t extraNumber4{0};
    int32_t extraNumber5{0};
    int32_t extraNumber6{0};
    int16_t extraNumber7{0};
    int32_t extraNumber8{0};
    int32_t extraNumber9{0};
    int32_t extraNumber10{0};
    int32_t extraNumber11{0};
    int32_t sfTimeValue{0};

    // Console state
    int16_t cursorRow{0};
    int16_t cursorCol{0};
    std::string inputText;
    int16_t lastKeyCode{0};
    Flag skipNewLine{0};  // holds 1 for true
    Flag rawNextWrite{0};  // holds 1 for true
    int16_t ripProbe{0};
    std::string ripAnswer;
    int16_t ripTerminal{0};
    // The caller's terminal as the line learnt it (a telnet client's NAWS and TTYPE); 0 and
    // "" when it did not say. terminalUtf8 holds 1 when the line sends the caller UTF-8.
    int16_t terminalColumns{0};
    int16_t terminalRows{0};
    std::string terminalType;
    Flag terminalUtf8{0};
    Flag helpLineShown{0};  // holds 1 for true
    Flag chatActive{0};  // holds 1 for true
    std::string topTenFile;
    std::string crLf;
    std::string escText;
    std::string backspaceText;
    std::string spaceText;
};

}  // namespace hw
