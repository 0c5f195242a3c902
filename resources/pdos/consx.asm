; CONSX.EXE: a minimal DOS .EXE that ends at once with exit code 0. The batch file starts it in the background;
; it stands for a console helper and does nothing itself.
; The MZ header is written by hand so that plain "nasm -f bin" builds the whole file.
bits 16

header:
        db      "MZ"
        dw      file_size % 512         ; bytes used in the last 512-byte page (0 = whole page)
        dw      (file_size + 511) / 512 ; pages in the file, the last one partly used
        dw      0                       ; relocation entries
        dw      header_size / 16        ; header size in 16-byte paragraphs
        dw      stack_size / 16 + 1     ; paragraphs needed after the image: room for the stack
        dw      0FFFFh                  ; paragraphs wanted at most
        dw      image_size / 16 + 1     ; SS, relative to the image: just behind the code
        dw      stack_size              ; SP: top of the stack
        dw      0                       ; checksum (unused)
        dw      0                       ; IP
        dw      0                       ; CS, relative to the image
        dw      relocations             ; offset of the (empty) relocation table
        dw      0                       ; overlay number
relocations:
        align   16, db 0
header_size equ $ - header

image:
        mov     ax, 4C00h               ; end with exit code 0
        int     21h
image_size equ $ - image

file_size equ $ - header
stack_size equ 256
