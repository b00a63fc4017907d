package org.vartok.util.gulvex;

/**
 * A dialog that gave no answer for a reason other than the user's Cancel: no program can show it here, its
 * program failed (could not start, could not open its display, was killed, or ended with a status that is no
 * answer), its answer could not be carried, or one of its texts was refused. A Cancel is never thrown: it is an
 * empty {@code Optional}, an empty list or {@link Dialogs.Answer#CANCEL}.
 */
public final class DialogException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    /** Why the dialog gave no answer. */
    public enum Reason {
        /** No program and no terminal can show this dialog here. */
        NO_BACKEND,
        /** The dialog's program could not start or open its display, was killed, or failed. */
        PROGRAM_FAILED,
        /** The answer cannot be carried by this call. */
        NOT_CARRIED,
        /** A text was refused by the library's quote guard. */
        TEXT_REFUSED;

        static Reason of(int code) {
            switch (code) {
                case 2: return NO_BACKEND;
                case 3: return PROGRAM_FAILED;
                case 4: return NOT_CARRIED;
                default: return TEXT_REFUSED;
            }
        }
    }

    private final Reason reason;

    DialogException(Reason reason, String message) {
        super(message);
        this.reason = reason;
    }

    /** Why the dialog gave no answer. */
    public Reason reason() {
        return reason;
    }
}
