#include <stdio.h>
#include <string.h>

void NONO(void);

void fun(char *s, char *t)
{
    char d[10];
    int c, n;
    while (*s)
    {
        c = 1;
        while (s[c] == s[0])
            c++;
        *t++ = *s;
        s += c;
        if (c > 1)
        {
            n = 0;
            while (c > 0)
            {
                d[n++] = c % 10 + '0';
                c /= 10;
            }
            while (n > 0)
                *t++ = d[--n];
        }
    }
    *t = '\0';
}

int main(void)
{
    char s[81] = "aaabccddddde", t[81] = "";
    fun(s, t);
    printf("Source : %s\n", s);
    printf("Result : %s\n", t);
    NONO();
    return 0;
}

/* 本函数从IN.DAT中逐行读入字符串，调用fun压缩后把结果写入OUT.DAT，请勿改动 */
void NONO(void)
{
    FILE *in, *out;
    char s[128], t[128];
    int n;
    in = fopen("IN.DAT", "r");
    if (in == NULL)
    {
        printf("Cannot open IN.DAT\n");
        return;
    }
    out = fopen("OUT.DAT", "w");
    if (out == NULL)
    {
        printf("Cannot create OUT.DAT\n");
        fclose(in);
        return;
    }
    while (fgets(s, 81, in) != NULL)
    {
        n = strlen(s);
        while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r'))
            s[--n] = '\0';
        if (n == 0)
            continue;
        t[0] = '\0';
        fun(s, t);
        fprintf(out, "<%s>\n", t);
    }
    fclose(in);
    fclose(out);
}
