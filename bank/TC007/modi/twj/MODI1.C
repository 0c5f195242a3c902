#include <stdio.h>

/* 利用指针把s所指字符串中的字符按逆序重新存放 */
void fun(char *s)
{
    char *p, *q, c;
    p = s;
    q = s;
/**********found**********/
    while (*q != '0')
        q++;
    q--;
    while (p < q)
    {
        c = *p;
/**********found**********/
        p = q;
        *q = c;
        p++;
/**********found**********/
        q--
    }
}

int main(void)
{
    char str[81] = "Turbo C 2.0";
    printf("Before: %s\n", str);
    fun(str);
    printf("After : %s\n", str);
    return 0;
}
