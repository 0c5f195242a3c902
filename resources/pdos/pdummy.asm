; PDUMMY.COM: greets the candidate in the DOS box before the command interpreter opens.
; A .COM program: loaded at offset 100h of its segment, CS = DS = SS.
bits 16
org 100h

start:
        mov     dx, greeting
        mov     ah, 09h                 ; print a "$"-terminated text
        int     21h
        mov     ax, 4C00h               ; end with exit code 0
        int     21h

greeting:
        db      "ZELT exam folder: C:\WEXAM\24010001", 13, 10, "$"
