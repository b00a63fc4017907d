# A stand-in for tkinter: no window, only what the input box script uses.
class Tk:
    def withdraw(self):
        pass
