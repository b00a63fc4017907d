// python with tkinter, 3 and 2: the head of the "-c" script (python 2's
// bring-to-front line on macOS written once), the python literals of the
// caller texts and the script of every dialog tkinter serves.
#pragma once

#include "core/outcome.hpp"
#include "file/texts.hpp"
#include "input/color.hpp"
#include "input/input_box.hpp"
#include "message/messagebox.hpp"

#include <string>

namespace gvx {

// Every script ends with status 0 for an answer and for Cancel alike (it
// prints which): any other status is a failure of python (a traceback, its
// last line in the message), as no exit status is 256.
inline constexpr CancelStatuses kTkinterCancels{256};

// What a python 2 command needs to know: on macOS the Finder is asked to
// bring Python to the front, and outside a terminal python stays
// interactive (-i) so that its window can get focus.
struct Python2Facts {
    std::string interpreter = "python2";
    bool darwin = false;
    bool terminal = false;  // standard output is a terminal
};
// The facts from the probes (the interpreter the tkinter probe found).
Python2Facts python2Facts();

// python3 -S -c "<imports>
std::string python3Head(std::string const &interpreter, char const *imports);
// export PYTHONIOENCODING=utf-8;python2 [-i] -S -c "<imports>[bring to front]
std::string python2Head(Python2Facts const &facts, char const *imports);

// ---- message box ----
// python3 -S -c "import tkinter;from tkinter import messagebox;root=tkinter.Tk();root.withdraw();
//   res=messagebox.askyesno(default=messagebox.NO,icon='question',title='Copy',message='Go on?\nNow');
//   <line break>if res is False :<line break><tab>print(0)<line break>else :<line break><tab>print(1)<line break>"
std::string python3Box(Box const &box, std::string const &interpreter);
// export PYTHONIOENCODING=utf-8;python2 -S -c "import Tkinter,tkMessageBox;root=Tkinter.Tk();root.withdraw();
//   res=tkMessageBox.showinfo(icon='info',title='Copy',message='Done');<line break>if res is False :..."
std::string python2Box(Box const &box, Python2Facts const &facts);

// ---- input box ----
// python3 -S -c "import tkinter; from tkinter import simpledialog;root=tkinter.Tk();root.withdraw();
//   res=simpledialog.askstring(title='T',prompt='Name?',initialvalue='Ann',);
//   if res is None :
//   	print(0)
//   else :
//   	print('1'+res)
//   "
std::string python3Input(input::Texts const &t, std::string const &interpreter);
// The same script for python 2 with tkSimpleDialog and print statements.
std::string python2Input(input::Texts const &t, Python2Facts const &facts);

// ---- colour chooser ----
// python3 -S -c "import tkinter;from tkinter import colorchooser;
//   root=tkinter.Tk();root.withdraw();res=colorchooser.askcolor(color='#f5ca20',title='Pick');
//   if res[1] is not None:
//   	print(res[1])"
std::string python3Color(ColorCall const &c, std::string const &interpreter);
// The same script for python 2 with tkColorChooser.
std::string python2Color(ColorCall const &c, Python2Facts const &facts);

// ---- file dialogs ----
// python3 -S -c "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();
//   res=filedialog.asksaveasfilename(title='T',initialdir='/home/u',initialfile='a.txt',
//   filetypes=(('Notes',('*.txt','*.md',)),('All files','*')));
//   if not isinstance(res, tuple):
//   	print(res)
//   "
std::string python3Save(FileTexts const &t, std::string const &interpreter);
std::string python2Save(FileTexts const &t, Python2Facts const &facts);
// python3 -S -c "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();
//   lFiles=filedialog.askopenfilename(multiple=1,title='T',initialdir='/home/u',
//   filetypes=(('Images',('*.png',)),('All files','*')));
//   if not isinstance(lFiles, tuple):
//   	print(lFiles)
//   else:
//   	lFilesString=''
//   	for lFile in lFiles:
//   		lFilesString+=str(lFile)+'|'
//   	print(lFilesString[:-1])
//   "
std::string python3Open(FileTexts const &t, std::string const &interpreter);
std::string python2Open(FileTexts const &t, Python2Facts const &facts);
// python3 -S -c "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();
//   res=filedialog.askdirectory(title='T',initialdir='/srv');
//   if not isinstance(res, tuple):
//   	print(res)
//   "
std::string python3Folder(FileTexts const &t, std::string const &interpreter);
// export PYTHONIOENCODING=utf-8;python2 -S -c "import Tkinter,tkFileDialog;root=Tkinter.Tk();root.withdraw();
//   print tkFileDialog.askdirectory(title='T',initialdir='/srv')"
std::string python2Folder(FileTexts const &t, Python2Facts const &facts);

// The file dialogs' keyword arguments:
// "initialdir='/home/u',initialfile='a.txt'," (python literals, shell-quoted)
std::string pythonDefaultPath(FileTexts const &t);
// Only the directory part: "initialdir='/home/u'," or nothing.
std::string pythonInitialDir(FileTexts const &t);
// "filetypes=(('Images',('*.png','*.jpg',)),('All files','*'))" or nothing.
std::string pythonFiletypes(FileTexts const &t);

}  // namespace gvx
