/*
 * gulvex.h - dialog boxes through the dialog programs already on the machine.
 *
 * Every call finds an installed outside program (osascript, kdialog, zenity,
 * yad, python tkinter, the xmessage family, Xdialog, dialog, whiptail, a
 * prompt in a terminal window, or the process's own terminal), runs one shell
 * command line for it and returns what the user chose.  Calls block until the
 * outside program has ended.  They may come from any thread: calls from
 * several threads run one at a time, in the order they came, and the text a
 * dialog returns belongs to the calling thread (it stays valid until that
 * thread's next call of the same dialog).  gulvex_response and the settings
 * are shared by every thread.  Signals stay the caller's: the
 * library installs no handler, repeats a read that the caller's handler
 * interrupts, and works with SIGCHLD ignored.
 *
 * Texts are zero-terminated byte strings, never converted.  A null text and
 * the empty text mean "none" for titles, messages and paths.  A text holding a
 * quote (or another sequence that could leave its quotes, see
 * gvx_quoteDetected) is replaced by a fixed "INVALID ... WITH QUOTES" text
 * before any command is built, unless gulvex_exactTexts is set.
 *
 * Query mode: a call whose title is exactly "gulvex_query" shows nothing; it
 * stores the word of the backend it would use in gulvex_response and returns
 * 1 (for text dialogs: the marker pointer GULVEX_QUERY_MARKER, never to be
 * read) for a graphic backend, 0 or NULL for a curses or console one.
 */
#ifndef GULVEX_H
#define GULVEX_H

#if defined(_WIN32)
#define GULVEX_API
#elif defined(GULVEX_BUILDING_LIBRARY)
#define GULVEX_API __attribute__((visibility("default")))
#else
#define GULVEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The pointer value that text dialogs return in query mode (not a text). */
#define GULVEX_QUERY_MARKER ((char *)1)

/* ---- Settings (process-wide; read or write them directly or through the
 *      accessors; the library itself changes only gulvex_response) ---- */

/* "3.15.1": the library's version; read-only by convention. */
GULVEX_API extern char gulvex_version[8];
/* What the library needs on a Unix desktop, shown in the console warning. */
GULVEX_API extern char const gulvex_needs[];
/* Receives the backend word of a query-mode call; empty until the first one. */
GULVEX_API extern char gulvex_response[1024];
/* Nonzero: trace lines (each command, each probe) go to standard output. 0. */
GULVEX_API extern int gulvex_verbose;
/* Nonzero: the error output of the zenity family and yad is kept from this
 * process's standard error (the library still reads its last line for
 * gulvex_lastError). 1. */
GULVEX_API extern int gulvex_silent;
/* Nonzero: the curses programs dialog and whiptail may be used. 0. */
GULVEX_API extern int gulvex_allowCursesDialogs;
/* Nonzero: prefer a terminal over graphic programs whenever one is at hand. 0. */
GULVEX_API extern int gulvex_forceConsole;
/* Nonzero: assume a graphic display even when DISPLAY is unset. 0. */
GULVEX_API extern int gulvex_assumeGraphicDisplay;
/* Nonzero: the quote guard is off and every text is shown exactly as given
 * (each is escaped for the program that shows it).  0; the first dialog
 * call sets it to 1 when the environment variable GULVEX_EXACT_TEXTS is
 * "1". */
GULVEX_API extern int gulvex_exactTexts;
/* Nonzero: the save, open and select-folder dialogs ask the desktop's file
 * chooser portal (org.freedesktop.portal.FileChooser on the session bus)
 * before any program.  Inside a sandbox (a "/.flatpak-info" file, or SNAP
 * set) they do so whatever this says.  0; the first question sets it to 1
 * when the environment variable GULVEX_PORTAL_FIRST is "1". */
GULVEX_API extern int gulvex_portalFirst;

/* Address of the named text setting ("gulvex_version", "gulvex_needs",
 * "gulvex_response"), owned by the library for the life of the process;
 * NULL for a null, empty or unknown name. */
GULVEX_API char const *gulvex_getGlobalChar(char const *aCharVariableName);
/* Value of the named int setting; -1 for a null, empty or unknown name.
 * Besides the seven above there is one reached by name only:
 *   "gulvex_consoleWarning"  1 (the default): the first console prompt of
 *                            the process is preceded by the "missing
 *                            software!" warning and gulvex_needs; 0: that
 *                            warning is never shown (for a caller that
 *                            tells the user in its own words). */
GULVEX_API int gulvex_getGlobalInt(char const *aIntVariableName);
/* Stores aValue in the named int setting and returns it; -1 (nothing stored)
 * for a null, empty or unknown name. */
GULVEX_API int gulvex_setGlobalInt(char const *aIntVariableName, int aValue);

/* ---- Text helpers ---- */

/* 1 when the text could leave the quotes it is put in (a quote, a grave
 * accent, "$" before "(", "{", "_" or a letter, or a final backslash);
 * 0 otherwise and for NULL. */
GULVEX_API int gvx_quoteDetected(char const *aString);
/* Writes into aoDestination (caller's storage, large enough) a copy of
 * aSource with every aOldSubStr replaced by aNewSubStr (NULL: removed).
 * NULL source: empty result; NULL or empty old text: plain copy.
 * aoDestination may be aSource itself: the result is the same.  Exactly the
 * result and its terminator are written. */
GULVEX_API void gvx_replaceSubStr(char const *aSource, char const *aOldSubStr,
                                  char const *aNewSubStr, char *aoDestination);

/* ---- Probes (cached for the life of the process; the graphic ones answer
 *      0 while no graphic display is usable) ---- */

/* 1 on macOS, else 0. */
GULVEX_API int gvx_isDarwin(void);
/* 1 when dialog is usable and recent enough for its password box options. */
GULVEX_API int isDialogVersionBetter09b(void);
/* 1 when qarma is installed and usable now. */
GULVEX_API int gvx_qarmaPresent(void);
/* 1 when matedialog is installed and usable now. */
GULVEX_API int gvx_matedialogPresent(void);
/* Always 0: the shellementary backends are never chosen. */
GULVEX_API int gvx_shellementaryPresent(void);
/* 1 when xprop is installed and usable now. */
GULVEX_API int gvx_xpropPresent(void);
/* 1 when zenity is installed and usable now. */
GULVEX_API int gvx_zenityPresent(void);
/* zenity's version class: 0 unusable or older than 2.32, 2 for 2.32 and
 * later 2.x, then 3, 4, 5 for 3.x with minor up to 9, 10 to 17, 18 and up. */
GULVEX_API int gvx_zenity3Present(void);
/* 1 when yad is installed and usable now. */
GULVEX_API int gvx_yadPresent(void);
/* kdialog level: 0 unusable (or passed over for zenity outside KDE and
 * LXQt), 1 usable, 2 usable with --attach and --passivepopup. */
GULVEX_API int gvx_kdialogPresent(void);

/* ---- The probes by name, for a program that reports what the dialogs
 *      see (the morlank tool's doctor).  Each answer is the one the
 *      dialogs' backend orders read at this moment: what is installed is
 *      probed on the first question and kept, the display and terminal
 *      context is asked afresh. ---- */

/* The answer of the named probe; -1 for a null, empty or unknown name.
 *   "isTerminalRunning"  1 when standard output is a terminal (kept from the
 *                        first question on)
 *   "graphicMode"        1 while graphic programs may be used
 *   "displayAtHand"      1 while a new window could open (an X or Wayland
 *                        display that answers, gulvex_assumeGraphicDisplay,
 *                        macOS outside ssh)
 *   "xDisplayAnswers"    1 when the X server DISPLAY names accepts a
 *                        connection (checked once per value of DISPLAY)
 *   "waylandDisplayAnswers"
 *                        1 when the Wayland socket WAYLAND_DISPLAY names
 *                        (under XDG_RUNTIME_DIR; wayland-0 when unset)
 *                        accepts a connection (checked once per value)
 *   "consoleAtHand"      1 when the console prompts have a terminal
 *                        (standard input and output, or /dev/tty)
 *   "osascriptPresent", "xmessagePresent", "gxmessagePresent",
 *   "gmessagePresent", "gdialogPresent", "xdialogPresent",
 *   "tkinter3Present", "tkinter2Present", "notifysendPresent",
 *   "dunstifyPresent", "dunstPresent", "pythonDbusPresent"
 *                        1 when that program (python with that module) is
 *                        installed and usable now, else 0
 *   "whiptailPresent"    1 when whiptail is installed and
 *                        gulvex_allowCursesDialogs is set (it needs a
 *                        terminal, not a display)
 *   "perlDbusPresent"    while graphic programs may be used: 0 no perl,
 *                        1 perl without a working Net::DBus, 2 perl with
 *                        Net::DBus reaching the notification service;
 *                        else 0 */
GULVEX_API int gulvex_probe(char const *aProbeName);
/* The text the named probe found, owned by the library and at the same
 * address for the life of the process; NULL for a null, empty or unknown
 * name and where the probe found nothing.
 *   "terminalCommand"  the head of the command line that runs a script in a
 *                      new terminal window; NULL while no window can open
 *   "dialogCommand"    the name dialog is run by; NULL without dialog,
 *                      and for good when gulvex_allowCursesDialogs was not
 *                      set at the first question
 *   "xDisplay", "waylandDisplay"
 *                      which socket was tried for that display and how it
 *                      went ("socket ... : refused", "... : no socket",
 *                      "TCP localhost port 6010: answers")
 *   "sessionType"      "X11", "Wayland only", "Wayland with Xwayland" or
 *                      "none", from the displays that answer
 *   "gPython3Name", "gPython2Name", "gPythonName"
 *                      the interpreter names the python backends run;
 *                      empty until the probe that looks for them has run */
GULVEX_API char const *gulvex_probeText(char const *aProbeName);
/* 1 when aProgram is installed as the dialogs look for their programs:
 * found on PATH as the shell's "command -v" finds it, its resolved path
 * carrying the name; 0 when not and for NULL or empty.  Searched afresh on
 * each call, without a shell. */
GULVEX_API int gulvex_installed(char const *aProgram);

/* ---- Dialogs ---- */

/* Shows a notification popup.  aIconType: "info", "warning", "error".
 * Where a notification service runs on the session bus (or, inside a
 * sandbox, the portal), the popup is sent to it in process and the call
 * returns once the service has taken it (within a few seconds at most; a
 * service that refuses it or does not answer passes it on to the programs).
 * Returns 1 when the service took it or the command could be started (or a
 * query was answered), 0 when not; where no notification program is usable,
 * an "ok" message box stands in and its result is returned. */
GULVEX_API int gulvex_notifyPopup(char const *aTitle, char const *aMessage,
                                  char const *aIconType);

/* Shows a message box and waits for the user.
 * aDialogType: "ok" "okcancel" "yesno" "yesnocancel";
 * aIconType: "info" "warning" "error" "question";
 * aDefaultButton: 0 Cancel/No, 1 Ok/Yes, 2 No in "yesnocancel".
 * Returns 1 for Ok/Yes, 2 for No of "yesnocancel", 0 for Cancel, No of
 * "yesno", a closed window or a failure. */
GULVEX_API int gulvex_messageBox(char const *aTitle, char const *aMessage,
                                 char const *aDialogType, char const *aIconType,
                                 int aDefaultButton);

/* Asks for one line of text; aDefaultInput NULL asks for a password.
 * Returns the typed text in a library buffer valid until this thread's next
 * input box call, or NULL when cancelled.  All three arguments NULL: returns that buffer
 * untouched (the previous raw answer) without showing anything. */
GULVEX_API char *gulvex_inputBox(char const *aTitle, char const *aMessage,
                                 char const *aDefaultInput);

/* Asks for a file name to save to.  Returns the chosen path in a library
 * buffer valid until this thread's next call of this dialog, or NULL.  The file need
 * not exist; its directory must. */
GULVEX_API char *gulvex_saveFileDialog(char const *aTitle, char const *aDefaultPathAndFile,
                                       int aNumOfFilterPatterns,
                                       char const *const *aFilterPatterns,
                                       char const *aSingleFilterDescription);

/* Asks for one existing file or, with aAllowMultipleSelects, several, joined
 * by "|".  Returns a heap block owned by the library, released at the start
 * of this thread's next call of this dialog (or when the thread ends), or
 * NULL. */
GULVEX_API char *gulvex_openFileDialog(char const *aTitle, char const *aDefaultPathAndFile,
                                       int aNumOfFilterPatterns,
                                       char const *const *aFilterPatterns,
                                       char const *aSingleFilterDescription,
                                       int aAllowMultipleSelects);

/* The open dialog's answer as a list, for any name: the chosen names, each
 * ended by a NUL, then one more NUL ("a\0b\0\0"), in a block that the caller
 * frees with free().  A name may hold "|", and a line feed where the program
 * can print one.  NULL when no answer came (see gulvex_lastError); in query
 * mode, as gulvex_openFileDialog: GULVEX_QUERY_MARKER or NULL, nothing to
 * free.  The arguments and the checks are those of gulvex_openFileDialog. */
GULVEX_API char *gulvex_openFileDialogList(char const *aTitle, char const *aDefaultPathAndFile,
                                           int aNumOfFilterPatterns,
                                           char const *const *aFilterPatterns,
                                           char const *aSingleFilterDescription,
                                           int aAllowMultipleSelects);

/* Asks for an existing folder.  Returns its path in a library buffer valid
 * until this thread's next call of this dialog, or NULL. */
GULVEX_API char *gulvex_selectFolderDialog(char const *aTitle, char const *aDefaultPath);

/* Lets the user pick a colour, starting from aDefaultHexRGB ("#rrggbb", used
 * when exactly 7 characters long) or else from aDefaultRGB (3 bytes).
 * Returns "#rrggbb" in a 16-byte library buffer valid until this thread's
 * next call of this dialog, or NULL; aoResultRGB (may be NULL) receives the 3 bytes. */
GULVEX_API char *gulvex_colorChooser(char const *aTitle, char const *aDefaultHexRGB,
                                     unsigned char const aDefaultRGB[3],
                                     unsigned char aoResultRGB[3]);

/* Sounds one short beep through the first usable sound program (without one,
 * the terminal's bell).  gulvex_lastError tells GULVEX_PROGRAM_FAILED when
 * the player ended with a status other than 0, was killed or left an error
 * line that is no warning, and GULVEX_NO_BACKEND when there was neither a
 * player nor a terminal for the bell. */
GULVEX_API void gulvex_beep(void);

/* ---- Why the last call failed ---- */

/* The codes of gulvex_lastError. */
#define GULVEX_OK 0              /* an answer came (a No of a message box included) */
#define GULVEX_CANCELLED 1       /* the user cancelled or closed the dialog */
#define GULVEX_NO_BACKEND 2      /* no backend can show this dialog here */
#define GULVEX_PROGRAM_FAILED 3  /* the program could not start, could not open its
                                    display, was killed, or ended with a status that is
                                    no answer */
#define GULVEX_NOT_CARRIED 4     /* the answer cannot be carried by this entry point
                                    (a "|" in a name of a joined multiple answer) */
#define GULVEX_TEXT_REFUSED 5    /* a text was refused by the quote guard: the dialog
                                    showed the guard's text in its place */

/* What the last dialog call of this thread came to: one of the GULVEX_*
 * codes.  When aoMessage is not NULL it receives a sentence saying why (what
 * is missing, the program's status and the last line of its standard
 * error, the refused text's name), in a buffer of this thread valid until
 * its next dialog call; "" for GULVEX_OK.  Every dialog entry point sets it,
 * query mode included (GULVEX_OK, or GULVEX_NO_BACKEND). */
GULVEX_API int gulvex_lastError(char const **aoMessage);

/* ---- Dialogs that do not block: handles ----
 *
 * Each gulvex_start* call takes the arguments of the blocking call of the
 * same name (copied before it returns), starts that same dialog on a thread
 * the library makes for it, and returns at once with a handle.  The dialog
 * waits its turn behind the calls of other threads, as a blocking call
 * does, and while it is open the calls that come after it wait for it.  The handle's descriptor becomes readable when the answer is
 * ready, for poll, epoll, select, a GLib source or a Qt socket notifier;
 * then gulvex_handleTake gives the answer without waiting.  A query title
 * works as in the blocking calls.  Every handle is freed by
 * gulvex_handleFree, once, when no other call of it is under way; until
 * then gulvex_handleCancel may come from any thread at any time (while
 * another thread waits in gulvex_handleTake, say), and the other calls of
 * one handle come from one thread at a time.
 *
 *   gulvex_handle *h = gulvex_startInputBox("Login", "User name:", "");
 *   struct pollfd p = {gulvex_handleDescriptor(h), POLLIN, 0};
 *   ... poll(&p, 1, timeout) among the program's own descriptors ...
 *   char const *name;
 *   if (gulvex_handleTake(h, NULL, &name, NULL, NULL) == GULVEX_OK) use(name);
 *   gulvex_handleFree(h);
 *
 * A child forked while a handle runs finds the handle ready, its answer
 * GULVEX_CANCELLED: the dialog goes on in the parent. */
typedef struct gulvex_handle gulvex_handle;

/* Start the dialog; NULL only when the handle could not be made (no memory,
 * no descriptor left).  The colour chooser's answer bytes come from
 * gulvex_handleTake. */
GULVEX_API gulvex_handle *gulvex_startMessageBox(char const *aTitle, char const *aMessage,
                                                 char const *aDialogType, char const *aIconType,
                                                 int aDefaultButton);
GULVEX_API gulvex_handle *gulvex_startInputBox(char const *aTitle, char const *aMessage,
                                               char const *aDefaultInput);
GULVEX_API gulvex_handle *gulvex_startSaveFileDialog(char const *aTitle, char const *aDefaultPathAndFile,
                                                     int aNumOfFilterPatterns,
                                                     char const *const *aFilterPatterns,
                                                     char const *aSingleFilterDescription);
GULVEX_API gulvex_handle *gulvex_startOpenFileDialog(char const *aTitle, char const *aDefaultPathAndFile,
                                                     int aNumOfFilterPatterns,
                                                     char const *const *aFilterPatterns,
                                                     char const *aSingleFilterDescription,
                                                     int aAllowMultipleSelects);
GULVEX_API gulvex_handle *gulvex_startSelectFolderDialog(char const *aTitle, char const *aDefaultPath);
GULVEX_API gulvex_handle *gulvex_startColorChooser(char const *aTitle, char const *aDefaultHexRGB,
                                                   unsigned char const aDefaultRGB[3]);

/* The descriptor that becomes readable when the answer is ready, and stays
 * readable until the handle is freed.  Owned by the handle: the caller
 * only waits on it, never reads, writes or closes it.  -1 for NULL. */
GULVEX_API int gulvex_handleDescriptor(gulvex_handle const *aHandle);

/* 1 when the answer is ready (gulvex_handleTake will not wait), else 0;
 * 1 for NULL.  Never waits. */
GULVEX_API int gulvex_handleReady(gulvex_handle const *aHandle);

/* Waits until the answer is ready (at once when it is) and gives it.
 * Returns the GULVEX_* code of the call, which also becomes this thread's
 * gulvex_lastError.  Each pointer may be NULL:
 *   aoButton     the message box's answer (1, 2 or 0); 0 for other dialogs
 *   aoText       the text of an input box, save, open (joined by "|") or
 *                folder dialog, or the colour's "#rrggbb"; NULL when there
 *                is none; GULVEX_QUERY_MARKER where the blocking call
 *                returns it
 *   aoResultRGB  the colour's three bytes; untouched when there are none
 *   aoMessage    the sentence of gulvex_lastError ("" for GULVEX_OK)
 * The texts belong to the handle and stay valid until it is freed; taking
 * again gives the same answer.  A NULL handle answers
 * GULVEX_PROGRAM_FAILED. */
GULVEX_API int gulvex_handleTake(gulvex_handle *aHandle, int *aoButton, char const **aoText,
                                 unsigned char aoResultRGB[3], char const **aoMessage);

/* Cancels the dialog, without waiting: its program and the programs it
 * started are ended (SIGTERM, then SIGKILL after a short grace), a console
 * prompt stops waiting for its line, the answer files are wiped, and the
 * handle becomes ready with GULVEX_CANCELLED.  A dialog still waiting its
 * turn never starts.  Nothing changes once the answer is ready, nor for
 * NULL. */
GULVEX_API void gulvex_handleCancel(gulvex_handle *aHandle);

/* Cancels the dialog when it still runs, waits for its thread to let go of
 * the handle (at most the grace above), and frees the handle with its
 * descriptor and texts.  NULL: nothing. */
GULVEX_API void gulvex_handleFree(gulvex_handle *aHandle);

/* ---- Entry points for bindings that pass every argument by address.
 *      The text "NULL" stands for a null text.  The answer is copied into
 *      the caller's buffer (which held the default), which must hold the
 *      longest answer of the dialog and at least 5 bytes.  In query mode the
 *      text entry points write the query word (from gulvex_response) into
 *      the buffer, or "NULL" when the backend answers the query with NULL,
 *      and return NULL: the marker is never copied.  The word is cut to fit
 *      the smallest buffer the dialog allows: at most 8 bytes with the
 *      terminator for the colour chooser ("#rrggbb"), 16 for the others.  A null pointer where an
 *      int or a text pointer belongs reads as 0 or as no default (a null
 *      text), and nothing is written through it. ---- */

/* Message box; *aiDefaultButton is read and then receives the result. */
GULVEX_API int gvx_messageBox(char const *aTitle, char const *aMessage,
                              char const *aDialogType, char const *aIconType,
                              int *aiDefaultButton);
/* Input box; *aiDefaultInput == "NULL" asks for a password.  The answer (or
 * "NULL") is written into *aiDefaultInput; returns that buffer or NULL. */
GULVEX_API char *gvx_inputBox(char const *aTitle, char const *aMessage,
                              char **aiDefaultInput);
/* Save dialog; "NULL" as default path is an ordinary path. */
GULVEX_API char *gvx_saveFileDialog(char const *aTitle, char **aiDefaultPathAndFile,
                                    int *aiNumOfFilterPatterns,
                                    char const *const *aFilterPatterns,
                                    char const *aSingleFilterDescription);
/* Open dialog; both ints are read through their pointers. */
GULVEX_API char *gvx_openFileDialog(char const *aTitle, char **aiDefaultPathAndFile,
                                    int *aiNumOfFilterPatterns,
                                    char const *const *aFilterPatterns,
                                    char const *aSingleFilterDescription,
                                    int *aiAllowMultipleSelects);
/* Select-folder dialog. */
GULVEX_API char *gvx_selectFolderDialog(char const *aTitle, char **aiDefaultPath);
/* Colour chooser starting from *aiDefaultHexRGB, or mid-grey when that text
 * is not 7 characters long; the chosen "#rrggbb" replaces it. */
GULVEX_API char *gvx_colorChooser(char const *aTitle, char **aiDefaultHexRGB);

#ifdef __cplusplus
}
#endif

#endif /* GULVEX_H */
