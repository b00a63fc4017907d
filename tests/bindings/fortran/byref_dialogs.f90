! Calls the by-reference entry points straight from Fortran, through
! bind(C) interfaces: every argument goes by address, the button number comes
! back in the caller's integer and the answer text in the caller's buffer.
! Runs under with_standins.sh, whose zenity stand-in prints the file
! $GVX_STANDINS/answer and exits with the number in $GVX_STANDINS/status.
program byref_dialogs
    use, intrinsic :: iso_c_binding
    implicit none

    interface
        integer(c_int) function gvx_messageBox(title, message, dialogType, iconType, defaultButton) &
                bind(C, name='gvx_messageBox')
            import :: c_int, c_char
            character(kind=c_char), dimension(*), intent(in) :: title, message, dialogType, iconType
            integer(c_int), intent(inout) :: defaultButton
        end function gvx_messageBox

        type(c_ptr) function gvx_inputBox(title, message, defaultInput) bind(C, name='gvx_inputBox')
            import :: c_ptr, c_char
            character(kind=c_char), dimension(*), intent(in) :: title, message
            type(c_ptr), intent(inout) :: defaultInput
        end function gvx_inputBox
    end interface

    character(kind=c_char), dimension(1024), target :: buffer
    character(len=1024) :: standins
    type(c_ptr) :: bufferAddress, returned
    integer(c_int) :: button, result
    integer :: failures = 0

    call get_environment_variable('GVX_STANDINS', standins)
    if (len_trim(standins) == 0) stop 'GVX_STANDINS is not set'

    ! Message box: the default button is read from the integer, the result
    ! written back into it.
    call answer('', 1)
    button = 1
    result = gvx_messageBox(c('Fortran'), c('Carry on?'), c('yesno'), c('question'), button)
    call checkInt('yesno answered No: result', 0, result)
    call checkInt('yesno answered No: button', 0, button)

    call answer('', 0)
    button = 0
    result = gvx_messageBox(c('Fortran'), c('Carry on?'), c('okcancel'), c('info'), button)
    call checkInt('okcancel answered Ok: result', 1, result)
    call checkInt('okcancel answered Ok: button', 1, button)

    ! Input box: "NULL" in the buffer asks for a password; the answer replaces it.
    call answer('from fortran', 0)
    call setBuffer('NULL')
    bufferAddress = c_loc(buffer)
    returned = gvx_inputBox(c('Fortran'), c('Secret?'), bufferAddress)
    call checkText('typed password', 'from fortran', bufferText())
    call checkTrue('the buffer is returned', c_associated(returned, c_loc(buffer)))
    call checkTrue('asked as a password', index(lastLog(), '--hide-text') > 0)

    call answer('edited', 0)
    call setBuffer('draft')
    returned = gvx_inputBox(c('Fortran'), c('Text?'), bufferAddress)
    call checkText('typed text', 'edited', bufferText())
    call checkTrue('default offered', index(lastLog(), '--entry-text=draft') > 0)

    call answer('', 1)
    call setBuffer('draft')
    returned = gvx_inputBox(c('Fortran'), c('Text?'), bufferAddress)
    call checkText('cancel writes NULL', 'NULL', bufferText())
    call checkTrue('cancel returns null', .not. c_associated(returned))

    ! Query mode: the backend word instead of an answer.
    button = 0
    result = gvx_messageBox(c('gulvex_query'), c(''), c('ok'), c('info'), button)
    call checkInt('query message box', 1, button)
    call setBuffer('draft')
    returned = gvx_inputBox(c('gulvex_query'), c(''), bufferAddress)
    call checkText('query input box word', 'zenity', bufferText())
    call checkTrue('query returns null', .not. c_associated(returned))

    if (failures > 0) then
        print '(i0,a)', failures, ' check(s) failed'
        error stop 1
    end if
    print '(a)', 'all checks passed'

contains

    ! A Fortran text as a zero-terminated C text.
    function c(text) result(terminated)
        character(len=*), intent(in) :: text
        character(kind=c_char, len=len(text) + 1) :: terminated
        terminated = text // c_null_char
    end function c

    subroutine setBuffer(text)
        character(len=*), intent(in) :: text
        integer :: i
        do i = 1, len(text)
            buffer(i) = text(i:i)
        end do
        buffer(len(text) + 1) = c_null_char
    end subroutine setBuffer

    function bufferText() result(text)
        character(len=:), allocatable :: text
        integer :: n
        n = 0
        do while (n < size(buffer))
            if (buffer(n + 1) == c_null_char) exit
            n = n + 1
        end do
        allocate (character(len=n) :: text)
        text = transfer(buffer(1:n), text)
    end function bufferText

    subroutine answer(text, status)
        character(len=*), intent(in) :: text
        integer, intent(in) :: status
        integer :: unit
        open (newunit=unit, file=trim(standins)//'/answer', status='replace', action='write')
        if (len(text) > 0) write (unit, '(a)') text
        close (unit)
        open (newunit=unit, file=trim(standins)//'/status', status='replace', action='write')
        write (unit, '(i0)') status
        close (unit)
    end subroutine answer

    ! The stand-ins' whole call log (the last call is at its end).
    function lastLog() result(log)
        character(len=:), allocatable :: log
        integer :: unit, bytes
        logical :: exists
        inquire (file=trim(standins)//'/calls.log', exist=exists)
        if (.not. exists) then
            log = ''
            return
        end if
        open (newunit=unit, file=trim(standins)//'/calls.log', access='stream', form='unformatted', &
              action='read', status='old')
        inquire (unit=unit, size=bytes)
        allocate (character(len=bytes) :: log)
        read (unit) log
        close (unit)
        log = log(index(log, 'CALL', back=.true.):)
    end function lastLog

    subroutine checkInt(what, expected, actual)
        character(len=*), intent(in) :: what
        integer(c_int), intent(in) :: expected, actual
        if (expected == actual) then
            print '(2a)', 'ok   ', what
        else
            print '(3a,i0,a,i0)', 'FAIL ', what, ': expected ', expected, ' got ', actual
            failures = failures + 1
        end if
    end subroutine checkInt

    subroutine checkText(what, expected, actual)
        character(len=*), intent(in) :: what, expected, actual
        if (expected == actual .and. len(expected) == len(actual)) then
            print '(2a)', 'ok   ', what
        else
            print '(7a)', 'FAIL ', what, ': expected <', expected, '> got <', actual, '>'
            failures = failures + 1
        end if
    end subroutine checkText

    subroutine checkTrue(what, condition)
        character(len=*), intent(in) :: what
        logical, intent(in) :: condition
        if (condition) then
            print '(2a)', 'ok   ', what
        else
            print '(3a)', 'FAIL ', what
            failures = failures + 1
        end if
    end subroutine checkTrue

end program byref_dialogs
