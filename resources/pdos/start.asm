; START.COM: "start [/switch ...] program [arguments]" for a DOS shell that has no START command of its own.
; DOS runs one program at a time, so the program runs to its end in the same console; switches such as /B are
; accepted and skipped. The program is run through the command interpreter named by COMSPEC ("COMMAND /C ..."),
; so it is found on the search path and may be a .COM, .EXE or .BAT file. START ends with the program's exit code.
bits 16
org 100h

start:
        ; Keep only what this program needs and give the rest of memory back for the program to run.
        mov     sp, stack_top
        mov     bx, (program_end - $$ + 100h + 15) / 16
        mov     ah, 4Ah
        int     21h
        jc      fail_memory

        ; The command tail at 80h: a length byte, then the text.
        mov     si, 81h
        xor     cx, cx
        mov     cl, [80h]
        add     cx, si                  ; cx = end of the tail
skip_blanks:
        cmp     si, cx
        jae     nothing_to_run
        mov     al, [si]
        cmp     al, ' '
        je      next_blank
        cmp     al, 9
        je      next_blank
        cmp     al, '/'
        jne     found_command
skip_switch:                            ; a switch runs up to the next blank
        inc     si
        cmp     si, cx
        jae     nothing_to_run
        mov     al, [si]
        cmp     al, ' '
        je      skip_blanks
        cmp     al, 9
        je      skip_blanks
        jmp     skip_switch
next_blank:
        inc     si
        jmp     skip_blanks

found_command:
        ; New tail: " /C " followed by the rest of ours, ended by CR.
        mov     di, tail_text
        mov     word [di], '/C'
        mov     byte [di + 2], ' '
        add     di, 3
copy_rest:
        cmp     si, cx
        jae     tail_done
        cmp     di, tail_text + 124     ; a command tail holds at most 126 characters
        jae     tail_done
        movsb
        jmp     copy_rest
tail_done:
        mov     byte [di], 13
        mov     ax, di
        sub     ax, tail_text
        inc     ax                      ; the length counts the blank in front of "/C"
        mov     [tail_length], al

        call    find_comspec
        jc      fail_comspec

        ; Run it: the parameter block passes our environment and the new tail.
        mov     [param_tail + 2], cs
        mov     [param_fcb1 + 2], cs
        mov     [param_fcb2 + 2], cs
        mov     [saved_sp], sp
        push    cs
        pop     es
        mov     bx, param_block
        mov     ax, 4B00h
        int     21h                     ; ds:dx = program name
        cli
        mov     ax, cs                  ; some DOS versions lose every register but CS:IP
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        mov     sp, [saved_sp]
        sti
        jc      fail_exec

        mov     ah, 4Dh                 ; the program's exit code
        int     21h
        mov     ah, 4Ch
        int     21h

nothing_to_run:
        mov     ax, 4C00h
        int     21h

fail_memory:
        mov     dx, msg_memory
        jmp     fail
fail_comspec:
        mov     dx, msg_comspec
        jmp     fail
fail_exec:
        mov     dx, msg_exec
fail:
        push    cs
        pop     ds
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

; Finds "COMSPEC=" in the environment and copies its value to comspec as an ASCIIZ name; ds:dx points at it.
; Carry set when there is none. Keeps cx.
find_comspec:
        push    cx
        mov     es, [2Ch]               ; environment segment
        xor     di, di
next_variable:
        cmp     byte [es:di], 0         ; an empty string ends the environment
        je      no_comspec
        mov     si, comspec_name
        mov     bx, di
compare_name:
        lodsb
        or      al, al
        jz      name_matched
        cmp     al, [es:bx]
        jne     skip_variable
        inc     bx
        jmp     compare_name
skip_variable:
        cmp     byte [es:di], 0
        je      variable_end
        inc     di
        jmp     skip_variable
variable_end:
        inc     di
        jmp     next_variable
name_matched:
        mov     si, comspec
copy_value:
        mov     al, [es:bx]
        mov     [si], al
        inc     bx
        inc     si
        cmp     si, comspec + 127
        jae     value_too_long
        or      al, al
        jnz     copy_value
        push    cs
        pop     es
        mov     dx, comspec
        pop     cx
        clc
        ret
value_too_long:
no_comspec:
        push    cs
        pop     es
        pop     cx
        stc
        ret

comspec_name    db      "COMSPEC=", 0
msg_memory      db      "START: not enough memory", 13, 10, "$"
msg_comspec     db      "START: COMSPEC is not set", 13, 10, "$"
msg_exec        db      "START: the command interpreter could not be run", 13, 10, "$"

param_block:
                dw      0               ; environment: a copy of ours
param_tail      dw      tail_length, 0
param_fcb1      dw      fcb, 0
param_fcb2      dw      fcb, 0

saved_sp        dw      0
fcb             times 16 db 0
tail_length     db      0
                db      ' '
tail_text       times 128 db 0
comspec         times 128 db 0

                align   2
                times 256 db 0
stack_top:
program_end:
