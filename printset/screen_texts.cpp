// The wording of PRINTSET's three explanatory screens: why the printer
// codes are wanted, how to type them, and what to do when the printer
// ignores them. Each line is at most 79 characters.
#include "printset/screen_texts.h"

namespace printset {

// Shown first; every line ends with CR LF.
const std::array<std::string_view, 23> FIRST_SCREEN = {
    "  Quillon is designed so that its reports can be prepared on ANY printer with-",
    "out special configuration.",
    "   There is one exception.  One printout, the \"Printed Calendar\", draws its",
    "grid with the IBM-standard character graphics, and to fit a whole month on",
    "a page it needs compressed type (17 characters per inch) and 1/8-inch line",
    "spacing.  For that printout only, Quillon has to know the codes that switch",
    "your printer into those modes and into its IBM graphics character set.",
    "Every other report uses plain characters only and needs none of them.",
    "   If you cannot configure your printer, don't worry: all you give up is the",
    "Printed Calendar, a minor part of Quillon.  The other 95% of the program",
    "works on any printer without any of these codes, so you can skip this step",
    "and come back to it later by entering PRINTSET at the DOS prompt.",
    "   Many printers offer the IBM graphics character set but choose it with a",
    "dip switch.  If yours has such a switch, the best choice is to set it so",
    "that the printer selects the IBM graphics character set when it is turned",
    "on; your printer's manual shows where the switches are and what they do.",
    "If you would rather not change the switches, or your printer selects the",
    "set only by software, you can enter a code that selects it in a moment.",
    "Quillon then sends that code to the printer before each Printed Calendar.",
    "The other codes it needs are entered or chosen in the same way and saved",
    "in a small file, so you will only have to do this once.",
    "   The next screen lists several printers.  If yours is among them, select it.",
    "If not, press the \"A\" (capital A) key to enter your printer's codes directly.",
};

// Above the six prompts of typed entry; the last line has no line end.
const std::array<std::string_view, 23> TYPED_ENTRY_SCREEN = {
    "   If you'll want Quillon to prepare \"Printed Calendars\", you must have a",
    "printer that recognizes the IBM graphics character set.  If yours does not,",
    "or if you would rather not configure it now, press the ESC key to skip the",
    "printer configuration; you can run it again whenever you like.",
    "   Look up the codes asked for below in your printer's manual.  If you can't",
    "find a Printer Initialization code in the manual, simply skip",
    "that item by pressing the <\xC4" "\xD9" " key; the same goes for the IBM graphics item.",
    "If you skip the IBM graphics item, though, you must set your printer's dip",
    "switches so that it selects the IBM graphics character set at power-on.",
    "   Your answers are saved in a file named PRNTINIT, which Quillon reads just",
    "before it prints a Printed Calendar.  PRNTINIT is a plain text file, so you",
    "can also look at it or change it later with any text editor.",
    "   The first four prompts below ask for printer escape sequences: the codes",
    "that reset the printer, select its IBM graphics character set, compressed",
    "print and 1/8-inch line spacing.  The last two ask for the number of",
    "columns and rows on a printed page.",
    "   An escape sequence is entered as up to five decimal numbers of three",
    "digits each, one after another with nothing between them, with leading zeros",
    "added to any number shorter than three digits.  So each entry you type",
    "must be exactly 3, 6, 9, 12, or 15 digits long.  For example, the Epson",
    "LX-800's initialization code is \"27 64\" in its manual: enter it as \"027064\".",
    "   If you make erroneous entries below, you may come back to this printer sel-",
    "ection routine later by entering \"PRINTSET\" at the DOS prompt.",
};

// After PRNTINIT is written: advice for printers that ignore the code.
const std::array<std::string_view, 6> CLOSING_SCREEN = {
    "   It's possible that your printer will not accept a software command which",
    "selects the IBM graphics character set.  If your Printed Calendar shows odd",
    "characters where its grid lines should be, set your printer's dip switches",
    "so that it selects the IBM graphics character set whenever it is turned on.",
    "You need not change anything back unless some of",
    "your other programs happen to require different character sets (not likely).",
};

} // namespace printset
