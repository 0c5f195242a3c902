#include <stdio.h>
#include <string.h>

void NONO(void);

void fun(char *s, int cnt[])
{
    int i;
    char c;
    for (i = 0; i < 26; i++)
        cnt[i] = 0;
    for (; *s; s++)
    {
        c = *s;
        if (c >= 'A' && c <= 'Z')
            c = c + ('a' - 'A');
        if (c >= 'a' && c <= 'z')
            cnt[c - 'a'] += 1;
    }
}

int main(void)
{
    char str[81];
    int cnt[26], i;
    strcpy(str, "Hello, World! 2024");
    for (i = 0; i < 26; i++)
        cnt[i] = 0;
    fun(str, cnt);
    printf("The string: %s\n", str);
    for (i = 0; i < 26; i++)
        if (cnt[i] > 0)
            printf("%c:%d  ", 'a' + i, cnt[i]);
    printf("\n");
    NONO();
    return 0;
}

void NONO(void)
{
    /* 本函数从IN.DAT读入字符串，调用fun后把统计结果写入OUT.DAT */
    FILE *rf, *wf;
    char str[81];
    int cnt[26], i, k, len;
    rf = fopen("IN.DAT", "r");
    wf = fopen("OUT.DAT", "w");
    if (rf == NULL || wf == NULL)
    {
        printf("Cannot open IN.DAT or OUT.DAT\n");
        return;
    }
    for (k = 1; k <= 4; k++)
    {
        if (fgets(str, 81, rf) == NULL)
            break;
        len = strlen(str);
        while (len > 0 && (str[len - 1] == '\n' || str[len - 1] == '\r'))
            str[--len] = '\0';
        for (i = 0; i < 26; i++)
            cnt[i] = 0;
        fun(str, cnt);
        fprintf(wf, "#%d:", k);
        for (i = 0; i < 26; i++)
            if (cnt[i] > 0)
                fprintf(wf, "%c%d", 'a' + i, cnt[i]);
        fprintf(wf, ";\n");
    }
    fclose(rf);
    fclose(wf);
}
